/*
 * Maps the views onto two camera entries: the top view onto entry 0 and the others onto entry 1,
 * so changing among the real views keeps the same camera on. Start waits for the table before
 * choosing the first view; Toggle later chooses by the state of the shot and hands the kept
 * heading to the cue.
 */
#include "game/camera/U_CameraSelector.h"
#include "game/state/Existing.h"

#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"

void U_CameraSelector::INFO::SetActive(bool active) const {
    if (m_Camera) m_Camera->SetActive(active);
}

void U_CameraSelector::Start() {
    StartCoroutine(IE_FirstView());
}

// The first view depends on the table, which comes into the scene a frame or two later.
eng::Task U_CameraSelector::IE_FirstView() {
    while (!Existing<T_BallPosition>())
        co_await eng::NextFrame{};
    Select(T_BallPosition::IsBall8() ? VIEW::TOP : VIEW::REAL, true);
}

void U_CameraSelector::Select(VIEW View, bool /*ShowCue*/) {
    m_View = View;
    size_t idx = View == VIEW::TOP ? 0 : 1;
    for (size_t i = 0; i < m_Info.size(); ++i)
        if (i != idx) m_Info[i].SetActive(false);
    // Cleared first, so a missing entry or camera object leaves no stale camera behind.
    m_Camera.Reset();
    if (idx < m_Info.size()) {
        m_Info[idx].SetActive(true);
        if (m_Info[idx].m_Camera) m_Camera = m_Info[idx].m_Camera->GetComponent<eng::Camera>();
    }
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
