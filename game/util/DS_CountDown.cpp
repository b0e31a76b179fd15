/*
 * Stores the end as a point in game time, so nothing has to tick; the time left is worked out on
 * request.
 */
#include "game/util/DS_CountDown.h"

#include "engine/core/Time.h"

void DS_CountDown::Start(float Tm) {
    float length = Tm > 0 ? Tm : m_StartTime;
    m_Time = eng::Time::time() + length;
    m_Play = true;
    m_Paused = false;
}

void DS_CountDown::Stop() {
    m_Play = false;
    m_Paused = false;
    m_Time = 0;
}

void DS_CountDown::AddTime(float Tm) {
    // Works while paused too, since the time left is then m_Time - m_Delay.
    m_Time += Tm;
}

void DS_CountDown::Pause() {
    if (!m_Play) return;
    m_Play = false;
    m_Paused = true;
    m_Delay = eng::Time::time();
}

void DS_CountDown::Resume() {
    if (!m_Paused) return; // running, or stopped
    m_Play = true;
    m_Paused = false;
    // Ending at 30, paused at 12 and resumed at 20, it now ends at 38: still 18 seconds left.
    m_Time += eng::Time::time() - m_Delay;
}

void DS_CountDown::SetPause(bool bPause) {
    if (bPause && m_Play)
        Pause();
    else if (!bPause && m_Paused)
        Resume();
}

float DS_CountDown::GetTime() const {
    // Goes negative once the end has passed, because reaching it does not clear m_Play.
    if (m_Play) return m_Time - eng::Time::time();
    return m_Paused ? m_Time - m_Delay : 0;
}
