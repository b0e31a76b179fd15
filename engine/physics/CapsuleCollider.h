#pragma once
// A capsule: a segment with a radius. Standing upright it is a rounded pocket jaw.

#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace eng {

class CapsuleCollider final : public Collider {
public:
    struct Desc {
        Vector3 center{}; // in the object's local space
        float radius = 0.5f;
        float height = 2;  // end to end, caps included (never less than 2 * radius)
        int direction = 1; // axis of the segment in local space: 0 x, 1 y, 2 z
        std::shared_ptr<PhysicsMaterial> material{};
    };

    CapsuleCollider() : Collider(Shape::Capsule) {}
    explicit CapsuleCollider(const Desc& d)
        : Collider(Shape::Capsule), m_Center(d.center), m_Radius(d.radius), m_Height(d.height),
          m_Direction(d.direction < 0 || d.direction > 2 ? 1 : d.direction) {
        SetSharedMaterial(d.material);
    }

    Vector3 center() const { return m_Center; }
    void SetCenter(Vector3 c) {
        m_Center = c;
        MarkDirty();
    }
    float radius() const { return m_Radius; }
    void SetRadius(float r) {
        m_Radius = r;
        MarkDirty();
    }
    float height() const { return m_Height; }
    void SetHeight(float h) {
        m_Height = h;
        MarkDirty();
    }
    int direction() const { return m_Direction; }

private:
    Vector3 m_Center;
    float m_Radius = 0.5f;
    float m_Height = 2;
    int m_Direction = 1;
};

} // namespace eng
