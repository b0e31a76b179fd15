/*
 * Turns pointer drags and middle-button presses into a marker offset from the centre. The local
 * position of m_Point is the stored spin: SetAim writes it, GetAim divides it by the radius, and
 * Update makes the cue model follow it.
 */
#include "game/hud/U_UI_Aim.h"
#include "game/state/Existing.h"

#include "engine/core/Input.h"
#include "engine/ui/UIEventSystem.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/util/DS_Tools.h"

namespace {

// The five presets in the order the middle button steps through them.
constexpr eng::Vector3 kPresets[] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 0}};
constexpr int kPresetCount = 5;

} // namespace

eng::Vector2 U_UI_Aim::GetAim() const {
    if (!m_Point) return {};
    eng::Vector3 p = m_Point->localPosition();
    // With the default range of 75 the radius is 37.5, so a marker at x = 18.75 gives 0.5.
    float half = m_Range / 2;
    return {p.x / half, p.y / half};
}

void U_UI_Aim::SetAim(eng::Vector3 Pos) {
    if (m_Point) m_Point->SetLocalPosition(Pos);
    if (m_PointBig) m_PointBig->SetLocalPosition(Pos);
}

void U_UI_Aim::ResetAim() {
    SetAim({});
    m_PresetIdx = -1;
}

void U_UI_Aim::Update() {
    float half = m_Range / 2;
    if (eng::UIEventSystem::selectedObject() == gameObject()) {
        if (eng::Input::GetMouseButtonDown(2)) {
            int step = eng::Input::GetKey(eng::KeyCode::RightShift) ? -1 : 1;
            // Adding the count before the second remainder keeps a backward step in range: from 0,
            // (-1 % 5 + 5) % 5 = 4. After ResetAim the index is -1, so a forward step lands on 0.
            m_PresetIdx = ((m_PresetIdx + step) % kPresetCount + kPresetCount) % kPresetCount;
            SetAim(kPresets[m_PresetIdx] * half);
        }
        // A drag starts only while the control is selected, but goes on until the button is
        // released, wherever the pointer is.
        if (eng::Input::GetMouseButtonDown(0)) m_Drag = true;
    }
    if (m_Drag) {
        if (!eng::Input::GetMouseButton(0)) {
            m_Drag = false;
        } else {
            eng::Vector3 centre = DS_Tools::GetUIWorldToScreenPoint(TR()->position());
            eng::Vector3 pointer = eng::Input::mousePosition();
            float rate = DS_Tools::S()->ScreenRate();
            eng::Vector3 offset{(pointer.x - centre.x) * rate, (pointer.y - centre.y) * rate, 0};
            if (offset.Magnitude() >= half) offset = offset.Normalized() * half;
            SetAim(offset);
        }
    }
    if (m_AimBig) {
        U_State* state = U_State::S();
        bool cueShown = Existing<U_Cue>() && U_Cue::S()->m_ShowCue;
        bool show = m_Drag && cueShown && state && state->m_CanShot;
        if (m_AimBig->activeSelf() != show) m_AimBig->SetActive(show);
    }
    if (m_CueModel && m_Point) {
        eng::Vector3 p = m_Point->localPosition();
        eng::Vector3 model = m_CueModel->localPosition();
        m_CueModel->SetLocalPosition({p.x * m_Rate, p.y * m_Rate, model.z});
    }
}
