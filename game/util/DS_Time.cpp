/*
 * Keeps a due time in game time that the callers poll.
 */
#include "game/util/DS_Time.h"

#include "engine/core/Time.h"

void DS_Time::Set(float Target) {
    m_Target = Target;
    m_Time = eng::Time::time() + Target;
}

bool DS_Time::Check() {
    float now = eng::Time::time();
    if (now < m_Time) return false;
    // Counted from now, not from the missed due time, so a late check does not cause a burst of
    // catch-up periods.
    m_Time = now + m_Target;
    return true;
}

bool DS_Time::IsEnd() const {
    return eng::Time::time() >= m_Time;
}
void DS_Time::Restart() {
    m_Time = eng::Time::time() + m_Target;
}
void DS_Time::Restart(float Delay) {
    // m_Target stays, so later periods keep their length.
    m_Time = eng::Time::time() + Delay;
}
