#pragma once
// A countdown in game time that can be paused; while paused the time left stays frozen. A
// stopped countdown has no time left and only Start runs it again (unpausing does not).

class DS_CountDown {
public:
    float m_StartTime = 0; // default length, seconds
    float m_Time = 0;      // game time at which it ends
    float m_Delay = 0;     // game time at which it was paused
    bool m_Play = false;   // running
    bool m_Paused = false; // paused while running (not stopped)

    // Length Tm, or m_StartTime when Tm <= 0.
    void Start(float Tm = 0);
    void Stop();
    void AddTime(float Tm);
    void Pause();
    void Resume();
    void SetPause(bool bPause);
    // Seconds left: end − now while running, the value at the pause while paused, 0 when
    // stopped or never started.
    float GetTime() const;
};
