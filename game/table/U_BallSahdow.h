#pragma once
// Keeps a ball's shadow flat on the table under the ball.

#include "engine/physics/Rigidbody.h"
#include "game/base/L_Behaviour.h"

class U_BallSahdow : public L_Behaviour {
public:
    float m_Y = 0.001f; // world height of the shadow
    void LateUpdate() override;

private:
    // The ball's body, when the shadow hangs under one: its pose is the ball's world pose.
    eng::Ref<eng::Rigidbody> m_BallBody;
    bool m_Looked = false;
};
