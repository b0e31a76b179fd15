#pragma once
// The table bed: a horizontal rectangle at its object's height, with round holes under the
// pockets. A ball whose centre is over a hole is no longer held up by the flat bed: it rests
// on the hole's rim (the circle at the bed's height), rolls over it and drops. The plane is
// solid only from above; it ignores its object's rotation (a bed is level).

#include "engine/math/Vector2.h"
#include "engine/physics/Collider.h"

#include <vector>

namespace eng {

class PlaneCollider final : public Collider {
public:
    struct Hole {
        Vector2 center; // (x, z) relative to the object's position
        float radius = 0;
    };
    struct Desc {
        Vector2 size{10, 10}; // extent along x and z, centred on the object
        std::vector<Hole> holes{};
        std::shared_ptr<PhysicsMaterial> material{};
    };

    PlaneCollider() : Collider(Shape::Plane) {}
    explicit PlaneCollider(const Desc& d) : Collider(Shape::Plane), m_Size(d.size), m_Holes(d.holes) {
        SetSharedMaterial(d.material);
    }

    Vector2 size() const { return m_Size; }
    void SetSize(Vector2 s) {
        m_Size = s;
        MarkDirty();
    }
    const std::vector<Hole>& holes() const { return m_Holes; }
    void SetHoles(std::vector<Hole> holes) {
        m_Holes = std::move(holes);
        MarkDirty();
    }

private:
    Vector2 m_Size{10, 10};
    std::vector<Hole> m_Holes;
};

} // namespace eng
