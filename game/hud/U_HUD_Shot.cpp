#include "game/hud/U_HUD_Shot.h"

#include "engine/core/Input.h"
#include "engine/ui/UIEventSystem.h"
#include "game/hud/U_HUD.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/U_State.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Tools.h"

#include <algorithm>

void U_HUD_Shot::Awake() {
    L_SingletonNULL<U_HUD_Shot>::Awake();
    if (eng::GameObject* g = GO()->Find("drag")) m_Drag = g->GetComponent<eng::Widget>();
    if (eng::GameObject* g = GO()->Find("startPoint")) m_StartPoint = g->transform();
    if (m_Cue) m_BarX = m_Cue->transform()->localPosition().x;
    if (m_Tweener) {
        m_SceneDuration = m_Tweener->duration;
        m_Tweener->ignoreTimeScale = false;
        m_Tweener->SetEnabled(false);
    }
}

float U_HUD_Shot::PowerOf(float f) const {
    float a = std::clamp(f, 0.0f, 1 - 2 * m_Min);
    float fill = 1 - a;
    return std::clamp((1 - fill - m_Min) / (1 - m_Min * m_Factor), 0.0f, 1.0f);
}

void U_HUD_Shot::SetCuePower(float f) {
    float a = std::clamp(f, 0.0f, 1 - 2 * m_Min);
    if (m_Cue) {
        m_Cue->SetFillAmount(1 - a);
        eng::Vector3 p = m_Cue->transform()->localPosition();
        m_Cue->transform()->SetLocalPosition({m_BarX + a * static_cast<float>(m_Cue->width()), p.y, p.z});
    }
    if (m_Drag) m_Drag->SetAlpha(f < m_Min ? 0 : m_MinAlpha + f);
}

void U_HUD_Shot::Update() {
    U_State* state = U_State::S();
    if (!state || !state->m_StrokeReady || m_ShotAnimation) return;
    if (state->m_BallMove || (Existing<U_Ball8>() && U_Ball8::S()->m_BallMove_Ball8)) return;
    U_Cue* cue = Existing<U_Cue>();
    U_HUD* hud = U_HUD::S();
    if (cue && cue->IsCueShown() && state->m_CanShot && eng::Input::GetMouseButtonDown(0) &&
        eng::UIEventSystem::pressedObject() == gameObject())
        m_FirstIn = true;

    SetCuePower(0);
    float p = 0;
    if (m_FirstIn) {
        eng::Vector3 start =
            DS_Tools::GetUIWorldToScreenPoint((m_StartPoint ? m_StartPoint.Get() : TR())->position());
        float units = (eng::Input::mousePosition().x - start.x) * DS_Tools::S()->ScreenRate();
        m_Length = std::clamp(units / 780, 0.0f, m_Max * (1 - 2 * m_Min));
        SetCuePower(GetPower());
        p = PowerOf(GetPower());
        if (!eng::Input::GetMouseButton(0)) {
            m_FirstIn = false;
            m_Length = 0;
            SetCuePower(0);
            if (p > 0 && hud) {
                hud->m_ShotPower = p;
                StartCoroutine(IE_Shot());
                return;
            }
        }
        // The power follows the pull; without a drag the power last set stays for the shot
        // button.
        if (hud) hud->m_ShotPower = p;
    }
    if (m_PivotCue) {
        eng::Vector3 m = m_PivotCue->localPosition();
        m_PivotCue->SetLocalPosition({m.x, m.y, p * m_MaxZ});
    }
}

eng::Task U_HUD_Shot::IE_Shot() {
    m_ShotAnimation = true;
    U_HUD* hud = U_HUD::S();
    float cutFollow = hud ? hud->m_CutFollow : 0.5f;
    float duration = m_SceneDuration - 0.03f + 0.06f * cutFollow;
    if (m_Tweener && m_PivotCue) {
        m_Tweener->from = m_PivotCue->localPosition();
        m_Tweener->to = {0, 0, m_OverZ + 0.5f * cutFollow};
        m_Tweener->duration = duration;
        m_Tweener->ResetToBeginning();
        m_Tweener->PlayForward();
    }
    co_await eng::WaitForSeconds(duration);
    if (m_Tweener) m_Tweener->duration = m_SceneDuration;
    m_ShotAnimation = false;
    if (U_Cue* cue = Existing<U_Cue>()) cue->Shot(0);
}
