#pragma once
// A box, oriented and scaled with its object: cushions and rails.

#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider final : public Collider {
public:
    struct Desc {
        Vector3 center{};      // in the object's local space
        Vector3 size{1, 1, 1}; // full edge lengths, local
        std::shared_ptr<PhysicsMaterial> material{};
    };

    BoxCollider() : Collider(Shape::Box) {}
    explicit BoxCollider(const Desc& d) : Collider(Shape::Box), m_Center(d.center), m_Size(d.size) {
        SetSharedMaterial(d.material);
    }

    Vector3 center() const { return m_Center; }
    void SetCenter(Vector3 c) {
        m_Center = c;
        MarkDirty();
    }
    Vector3 size() const { return m_Size; }
    void SetSize(Vector3 s) {
        m_Size = s;
        MarkDirty();
    }

private:
    Vector3 m_Center;
    Vector3 m_Size{1, 1, 1};
};

} // namespace eng
