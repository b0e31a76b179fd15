#pragma once
// One hit of a ray cast or a sphere cast.

#include "engine/math/Vector3.h"

namespace eng {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point;      // where the cast touches the collider (zero for a start overlap)
    Vector3 normal;     // surface normal at the hit, towards the cast
    float distance = 0; // along the cast direction; 0 for a collider overlapping the start
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the collider's body, if it has one
    Transform* transform = nullptr;
};

// Layer masks: bit n selects layer n.
inline constexpr unsigned kAllLayers = 0xFFFFFFFFu;

} // namespace eng
