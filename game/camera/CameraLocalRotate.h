#pragma once
// An orbit camera for display scenes: it circles its target at the distance it starts at,
// turning by horizontalSpeed degrees a second, its pitch following the vertical input within
// [minVertical, maxVertical].

#include "engine/core/Transform.h"
#include "game/base/L_Behaviour.h"

class CameraLocalRotate : public L_Behaviour {
public:
    eng::Ref<eng::Transform> target;
    float horizontalSpeed = 360;
    float verticalSpeed = 120;
    float minVertical = 20, maxVertical = 85;
    // The vertical input axis, -1..1 (the scene feeds it; 0 keeps the pitch).
    float verticalInput = 0;

    void Start() override;
    void LateUpdate() override;

private:
    float m_Yaw = 0, m_Pitch = 45, m_Distance = 5;
};
