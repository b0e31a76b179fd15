#include "game/util/DS_CountDown.h"

#include "engine/core/Time.h"

void DS_CountDown::Start(float Tm) {
    float length = Tm > 0 ? Tm : m_StartTime;
    m_Time = eng::Time::time() + length;
    m_Play = true;
}

void DS_CountDown::Stop() {
    m_Play = false;
    m_Time = 0;
}

void DS_CountDown::AddTime(float Tm) { m_Time += Tm; }

void DS_CountDown::Pause() {
    if (!m_Play) return;
    m_Play = false;
    m_Delay = eng::Time::time();
}

void DS_CountDown::Resume() {
    if (m_Play) return;
    m_Play = true;
    m_Time += eng::Time::time() - m_Delay;
}

void DS_CountDown::SetPause(bool bPause) {
    if (bPause && m_Play)
        Pause();
    else if (!bPause && !m_Play)
        Resume();
}

float DS_CountDown::GetTime() const { return m_Play ? m_Time - eng::Time::time() : m_Time - m_Delay; }
