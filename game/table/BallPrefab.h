#pragma once
// The template a rack makes its balls from: an object tagged "ball" with a collision sphere, a
// body and U_Ball, a visible model child "Model", a shadow child "Shadow" and, when asked, the
// ball-in-hand marker child "Controller" (hidden). The body settings the ball model leaves to
// the table (mass, angular drag, sleep threshold, bounciness) come from the table's data.

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsMaterial.h"

#include <memory>
#include <string>

struct BallPrefab {
    float mass = 1;
    float angularDrag = 0.05f;
    float sleepThreshold = 0.005f;
    float bounciness = 0.93f;
    std::string tag = "ball";
    int layer = 0;
    bool controller = false;
    float shadowY = 0.001f; // the shadow's world height

    // A new ball under `parent` with a collision sphere of `radius`.
    eng::GameObject* Instantiate(eng::Transform* parent, float radius) const;

private:
    mutable std::shared_ptr<eng::PhysicsMaterial> m_Material; // shared by the balls made here
};
