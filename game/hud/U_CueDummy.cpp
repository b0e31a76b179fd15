/*
 * Copies the target ball's position onto this object in LateUpdate; showing and hiding switch only
 * the child pivot, so the object keeps following its target while the cue is hidden.
 */
#include "game/hud/U_CueDummy.h"

void U_CueDummy::Awake() {
    L_SingletonNULL<U_CueDummy>::Awake();
    if (TR()->childCount() > 0) m_Pivot = TR()->GetChild(0)->gameObject();
    if (m_Pivot) m_Pivot->SetActive(false);
}

void U_CueDummy::SelectBall(eng::Transform* Ball) {
    ShowCue();
    m_Target = Ball;
}

void U_CueDummy::ShowCue() {
    m_RendererEnabled = true;
    if (m_Pivot) m_Pivot->SetActive(true);
}

void U_CueDummy::HideCue() {
    if (m_Pivot) m_Pivot->SetActive(false);
}

void U_CueDummy::LateUpdate() {
    if (m_Target) TR()->SetPosition(m_Target->position());
}
