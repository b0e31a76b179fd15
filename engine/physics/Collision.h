#pragma once
// A contact-enter report, as a behaviour's OnCollisionEnter receives it. Each of the two
// objects of a new contact gets its own report, seen from its side: `collider`, `rigidbody`
// and `gameObject` name the other side, and every contact normal points from the other
// collider towards this one (a ball hitting a cushion gets a normal pointing out of the
// cushion). A pair that stays in contact reports nothing new.
//
// The report and its contact points live only during the call: copy what you keep.

#include "engine/math/Vector3.h"

#include <span>

namespace eng {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;        // world position, on the surfaces between the two colliders
    Vector3 normal;       // unit, from the other collider towards this one
    float separation = 0; // distance between the surfaces at detection (< 0: overlapping)
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // the other body; none for table geometry
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vector3 relativeVelocity; // this body's velocity minus the other's, before the response
    Vector3 impulse;          // total impulse the engine's response applied to this side
    std::span<const ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

} // namespace eng
