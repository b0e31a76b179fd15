#pragma once
// Keeps a ball's shadow flat on the table under the ball.

#include "game/base/L_Behaviour.h"

class U_BallSahdow : public L_Behaviour {
public:
    float m_Y = 0.001f; // world height of the shadow
    void LateUpdate() override;
};
