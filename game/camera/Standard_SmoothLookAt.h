#pragma once
// Turns a marker of the HUD (the hit-point marker) towards the active camera.

#include "engine/core/Transform.h"
#include "game/base/L_Behaviour.h"

class Standard_SmoothLookAt : public L_Behaviour {
public:
    eng::Ref<eng::Transform> target;
    float damping = 6;
    bool smooth = true;

    void Start() override;
    void LateUpdate() override;
};
