#pragma once
// A ball's collision sphere. On an object with a Rigidbody it moves with the body; the
// radius may change at run time (the cue shrinks the balls a hair at the stroke).

#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace eng {

class SphereCollider final : public Collider {
public:
    struct Desc {
        Vector3 center{}; // in the object's local space
        float radius = 0.5f;
        std::shared_ptr<PhysicsMaterial> material{};
    };

    SphereCollider() : Collider(Shape::Sphere) {}
    explicit SphereCollider(const Desc& d) : Collider(Shape::Sphere), m_Center(d.center), m_Radius(d.radius) {
        SetSharedMaterial(d.material);
    }

    Vector3 center() const { return m_Center; }
    void SetCenter(Vector3 c) {
        m_Center = c;
        MarkDirty();
    }
    float radius() const { return m_Radius; }
    void SetRadius(float r);

private:
    friend class PhysicsWorld;
    Vector3 m_Center;
    float m_Radius = 0.5f;
    // World-space size, read when the sphere is set up or changed (a ball is not rescaled).
    Vector3 m_ScaledCenter;
    float m_ScaledRadius = 0.5f;
};

} // namespace eng
