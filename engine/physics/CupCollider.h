#pragma once
// A pocket below a hole of the bed: an upright round wall, open at the top (at the object's
// height) and closed by a floor `depth` below. Balls inside touch its wall and its floor - both
// at once when a ball lies in the corner, which gives one report with two contact points.

#include "engine/physics/Collider.h"

namespace eng {

class CupCollider final : public Collider {
public:
    struct Desc {
        float radius = 0.5f; // inner radius of the wall
        float depth = 1;     // from the top (the object's height) down to the floor
        std::shared_ptr<PhysicsMaterial> material{};
    };

    CupCollider() : Collider(Shape::Cup) {}
    explicit CupCollider(const Desc& d) : Collider(Shape::Cup), m_Radius(d.radius), m_Depth(d.depth) {
        SetSharedMaterial(d.material);
    }

    float radius() const { return m_Radius; }
    void SetRadius(float r) { m_Radius = r; MarkDirty(); }
    float depth() const { return m_Depth; }
    void SetDepth(float d) { m_Depth = d; MarkDirty(); }

private:
    float m_Radius = 0.5f;
    float m_Depth = 1;
};

} // namespace eng
