#pragma once
// Turns its object (the real view's camera) towards a target: smoothly during a shot, at once
// while aiming. Once the table is at rest and the camera faces its target closely enough, the
// smoothing stops and it locks on.

#include "engine/core/Transform.h"
#include "game/base/L_Behaviour.h"

class U_SmoothLookAt : public L_Behaviour {
public:
    eng::Ref<eng::Transform> m_Target;
    float m_Damping = 4;
    bool m_Smooth = false; // smoothing now (none at creation: no target yet)
    bool m_AutoSmoothDisable = true;
    float m_DampingFactor = 10;
    bool m_ForceLookAt = false;

    void SetTarget(eng::Transform* T);
    // One step of the turn (run after all updates each frame).
    void Step();

    void Start() override;
    void LateUpdate() override { Step(); }
};
