#include "game/camera/U_CameraSelector.h"

#include "engine/math/Random.h"
#include "game/camera/Standard_SmoothLookAt.h"
#include "game/camera/U_CenterPos.h"
#include "game/camera/U_RealviewCamera.h"
#include "game/camera/U_TopviewCamera.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_MapSettings.h"

#include <limits>

namespace {

void SetOn(const eng::Ref<eng::GameObject>& g, bool on) {
    if (g && g->activeSelf() != on) g->SetActive(on);
}

} // namespace

void U_CameraSelector::INFO::SetActive(bool active) const {
    SetOn(m_Camera, active);
    SetOn(m_HUD, false);
    SetOn(m_HUD_Single, false);
    SetOn(m_HUD_Ball8, false);
    U_State* state = U_State::S();
    bool ball8 = T_BallPosition::IsBall8();
    if (state && state->m_SingleGame) {
        SetOn(m_HUD_Single, true);
        if (ball8 && m_HUD_Single)
            for (const char* path : {"Pivot_LT/Inning", "Pivot_LT/Cushion", "Pivot_LT/Average"})
                if (eng::GameObject* g = m_HUD_Single->Find(path)) g->SetActive(false);
    } else {
        SetOn(ball8 ? m_HUD_Ball8 : m_HUD, active);
    }
}

void U_CameraSelector::Start() {
    StartCoroutine(IE_FirstView());
}

// The first view depends on the table, which comes into the scene a frame or two later.
eng::Task U_CameraSelector::IE_FirstView() {
    while (!Existing<T_BallPosition>())
        co_await eng::NextFrame{};
    if (m_TopviewCamera)
        if (U_MapSettings* maps = U_MapSettings::S()) m_TopviewCamera->SetSetting(maps->Get().rateScales, 0);
    Select(T_BallPosition::IsBall8() ? VIEW::TOP : VIEW::REAL, true);
}

eng::Transform* U_CameraSelector::NearestViewpoint() const {
    U_RealviewCamera* real = U_RealviewCamera::S();
    if (!real || m_CamPos.empty()) return nullptr;
    eng::Vector3 back = real->GetBackPos();
    eng::Transform* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (const auto& t : m_CamPos) {
        if (!t) continue;
        float d = (t->position() - back).SqrMagnitude();
        if (d < bestD) { // the first of equal distances
            bestD = d;
            best = t.Get();
        }
    }
    return best;
}

void U_CameraSelector::Select(VIEW View, bool ShowCue) {
    // (The UI toolkit keeps no cached sound source of a camera, so a switch has nothing to clear.)
    m_View = View;
    size_t idx = View == VIEW::TOP ? 0 : 1;
    for (size_t i = 0; i < m_Info.size(); ++i)
        if (i != idx) m_Info[i].SetActive(false);
    m_Camera.Reset();
    if (idx < m_Info.size()) {
        m_Info[idx].SetActive(true);
        if (m_Info[idx].m_Camera) m_Camera = m_Info[idx].m_Camera->GetComponent<eng::Camera>();
    }
    if (View != VIEW::TOP) {
        if (m_HUD_Hitpoint_LookAt) {
            m_HUD_Hitpoint_LookAt->SetEnabled(true);
            if (m_Camera) m_HUD_Hitpoint_LookAt->target = m_Camera->transform();
        }
    } else {
        if (m_HUD_Hitpoint_LookAt) {
            m_HUD_Hitpoint_LookAt->SetEnabled(false);
            m_HUD_Hitpoint_LookAt->TR()->SetLocalEulerAngles({-90, 0, 0});
        }
        if (m_TopviewCamera) m_TopviewCamera->UpdatePosition();
        return;
    }

    U_RealviewCamera* real = U_RealviewCamera::S();
    if (!real) return;
    bool smooth = !ShowCue;
    U_Cue* cue = Existing<U_Cue>();
    eng::Transform* ball = cue && cue->m_Target ? cue->m_Target->transform() : nullptr;
    if (View == VIEW::REAL) {
        if (m_Dummy_Eye) real->SetPosLookAt(smooth, m_Dummy_Eye, m_Dummy_Eye->position(), ball, 4);
        return;
    }
    eng::Transform* viewpoint = nullptr;
    if (View == VIEW::CAM_AUTO) {
        viewpoint = NearestViewpoint();
    } else {
        size_t i = static_cast<size_t>(static_cast<int>(View) - static_cast<int>(VIEW::CAM_0));
        if (i < m_CamPos.size()) viewpoint = m_CamPos[i].Get();
    }
    if (!viewpoint) return;
    U_State* state = U_State::S();
    if (state && state->m_AllwaysLookAtBall) {
        real->SetPosLookAt(smooth, viewpoint, viewpoint->position(), ball, 2);
    } else {
        real->SetPosLookAt(smooth, viewpoint, viewpoint->position(), m_CenterPos.Get(), 2);
        if (U_CenterPos* centre = U_CenterPos::S()) centre->StartMove();
    }
}

void U_CameraSelector::T_Cam() {
    static eng::Random random;
    int v = static_cast<int>(VIEW::CAM_0) + random.Range(0, 8);
    Select(static_cast<VIEW>(v), false);
}

void U_CameraSelector::Toggle() {
    if (m_View != VIEW::TOP) {
        Select(VIEW::TOP, true);
    } else {
        U_State* state = U_State::S();
        // Without a U_State nothing counts as moving, and Toggle picks REAL.
        bool moving = state && (state->m_Ball4_Throw != U_State::BALL4_THROW::NONE || !state->m_StrokeReady);
        if (moving)
            Select(VIEW::CAM_AUTO, false);
        else
            Select(VIEW::REAL, true);
    }
    if (Existing<U_Cue>()) U_Cue::S()->SetCueAngle(m_AngleY);
}

eng::Camera* U_CameraSelector::GetCurrentCamera() const {
    for (const INFO& info : m_Info)
        if (info.m_Camera && info.m_Camera->activeSelf()) return info.m_Camera->GetComponent<eng::Camera>();
    return nullptr;
}
