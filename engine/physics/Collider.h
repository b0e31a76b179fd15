#pragma once
// Base of the colliders: the shapes that touch. A collider on an object with a Rigidbody moves
// with the body (only spheres do, the balls); every other collider is static table geometry
// (bed, cushions, jaws, pockets, rails) whose world shape is read when it is added, when one
// of its settings changes, and on PhysicsWorld::SyncTransforms() - table geometry does not
// move, so it costs nothing per step.
//
// Tags, names and layers are those of the collider's object; casts filter on the layer.

#include "engine/core/Component.h"
#include "engine/physics/PhysicsMaterial.h"

#include <cstdint>
#include <memory>

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    enum class Shape : std::uint8_t { Sphere, Box, Capsule, Plane, Cup };

    ~Collider() override;

    Shape shape() const { return m_Shape; }

    const std::shared_ptr<PhysicsMaterial>& sharedMaterial() const { return m_Material; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial> material) { m_Material = std::move(material); }

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    // The body this collider moves with (a Rigidbody on the same object), or none.
    Rigidbody* attachedRigidbody() const;
    int layer() const;

protected:
    explicit Collider(Shape shape) : m_Shape(shape) {}
    // A setting of the shape changed: refresh the cached world shape before the next use.
    void MarkDirty();

    void OnAttached() override;
    void OnHierarchyActiveChanged(bool active) override;
    void OnBeforeDestroy() override;

private:
    friend class PhysicsWorld;

    Shape m_Shape;
    bool m_Enabled = true;
    std::shared_ptr<PhysicsMaterial> m_Material;

    // Bookkeeping of the world this collider is registered with.
    PhysicsWorld* m_World = nullptr;
    Rigidbody* m_Body = nullptr; // the body it moves with, while registered
    int m_Index = -1;            // slot in the world's collider list
    std::uint32_t m_Id = 0;      // unique per world, in first-registration order: orders pairs and hits
    const PhysicsWorld* m_IdWorld = nullptr; // the world that gave m_Id (kept through a switch off and on)
    bool m_Dirty = true;
};

} // namespace eng
