/*
 * Subtracts successive real-time readings; Awake takes the first, so the first m_Rate counts from
 * there.
 */
#include "game/util/DS_Timer.h"

#include "engine/core/Time.h"

void DS_Timer::Awake() {
    if (!s_First) s_First = this;
    m_Time = eng::Time::realtimeSinceStartup();
}

void DS_Timer::Update() {
    float now = eng::Time::realtimeSinceStartup();
    m_Rate = now - m_Time;
    m_Time = now;
}
