#include "game/hud/U_CueDummy.h"

#include "engine/core/Time.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/online/U_Photon.h"
#include "game/shot/U_BallDrag_Ball8.h"
#include "game/state/Existing.h"
#include "game/state/TableControls.h"
#include "game/table/U_Ball8.h"

#include <algorithm>

void U_CueDummy::Awake() {
    L_SingletonNULL<U_CueDummy>::Awake();
    if (TR()->childCount() > 0) m_Pivot = TR()->GetChild(0)->gameObject();
    if (m_Pivot && m_Pivot->transform()->childCount() > 0 && !m_PivotCue)
        m_PivotCue = m_Pivot->transform()->GetChild(0);
    if (m_Pivot) m_Pivot->SetActive(false);
    m_LerpAtCreation = m_LerpFactor;
}

void U_CueDummy::SelectBall(eng::Transform* Ball) {
    ShowCue();
    m_Target = Ball;
    m_LerpFactor = m_LerpAtCreation;
}

void U_CueDummy::CueAngle(float Angle, float Power) {
    if (Existing<U_Ball8>() && U_Ball8::S()->m_BallMove_Ball8) {
        // The opponent aims again: their ball in hand is over, the cue ball where they left it.
        if (U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S())
            drag->EndOpponentPlacement();
        else
            TableControls::Get().SetBallMove_Ball8(false);
    }
    m_PivotAngle.y = Angle;
    m_Power = Power;
}

void U_CueDummy::Shot() {
    StartCoroutine(IE_Shot());
}

eng::Task U_CueDummy::IE_Shot() {
    U_Photon* photon = U_Photon::S();
    float sync = photon ? photon->m_BallSync : 0.8f;
    co_await eng::WaitForSeconds(std::max(sync - 0.2f, 0.0f));
    // The model strikes forward in the last 0.2 s, quicker than it follows a pull.
    m_Power = 0;
    m_LerpFactor = 20;
    co_await eng::WaitForSeconds(0.2f);
    HideCue();
}

void U_CueDummy::ShowCue() {
    m_RendererEnabled = true;
    if (m_Pivot) m_Pivot->SetActive(true);
}

void U_CueDummy::HideCue() {
    if (m_Pivot) m_Pivot->SetActive(false);
}

void U_CueDummy::ResetCue() {
    m_PivotAngle.y = 90;
    UpdateAngleImmediate();
}

void U_CueDummy::UpdateAngleImmediate() {
    TR()->SetLocalEulerAngles({0, m_PivotAngle.y, 0});
}

void U_CueDummy::Update() {
    float dt = eng::Time::deltaTime();
    float yaw = TR()->localEulerAngles().y;
    float eased = U_CueCtrlType2::EaseYaw(yaw, m_PivotAngle.y, dt, m_Speed);
    if (eased - yaw > 1e-4f || eased - yaw < -1e-4f) TR()->SetLocalEulerAngles({0, eased, 0});
    if (m_PivotCue) {
        eng::Vector3 p = m_PivotCue->localPosition();
        float want = m_MaxZ * m_Power;
        p.z += (want - p.z) * std::clamp(dt * m_LerpFactor, 0.0f, 1.0f);
        m_PivotCue->SetLocalPosition(p);
    }
}

void U_CueDummy::LateUpdate() {
    if (m_Target) TR()->SetPosition(m_Target->position());
}
