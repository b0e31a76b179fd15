#pragma once
// A self-re-arming interval in game time: Check() is true once per period.

class DS_Time {
public:
    float m_Time = 0;   // game time at which it comes due
    float m_Target = 0; // its period, seconds

    void Set(float Target);
    // True when due; re-arms for one period from now.
    bool Check();
    bool IsEnd() const;
    void Restart();
    void Restart(float Delay);
};
