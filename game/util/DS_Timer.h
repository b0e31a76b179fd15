#pragma once
// Measures the real time between the last two frames. The first instance is S.

#include "engine/core/Behaviour.h"

class DS_Timer : public eng::Behaviour {
public:
    static DS_Timer* S() { return s_First.Get(); }

    float m_Time = 0; // real time of the previous frame
    float m_Rate = 0; // real seconds between the last two frames

    void Awake() override;
    void Update() override;

private:
    static inline eng::Ref<DS_Timer> s_First;
};
