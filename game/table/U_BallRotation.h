#pragma once
// Turns a display ball about a fixed axis (m_X, m_Y, m_Axis.z) at m_Speed degrees per second.
// U_BallRotX only accumulates two angles and shows nothing.

#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "game/base/L_Behaviour.h"

class U_BallRotation : public L_Behaviour {
public:
    eng::Ref<eng::Transform> m_Target;
    float m_X = 0, m_Y = 0;
    eng::Vector3 m_Axis{0, 0, 1};
    float m_Speed = 1;
    void Update() override;
};

class U_BallRotX : public L_Behaviour {
public:
    float m_AngleX = 0, m_AngleY = 0;
    float m_SpeedX = 0, m_SpeedY = 0;
    void Update() override;
};
