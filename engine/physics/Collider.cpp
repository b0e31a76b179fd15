/*
 * Keeps a collider registered with its world's physics while its object is active, and passes
 * shape changes on. Attaching and activating add it, deactivating and destroying remove it;
 * m_World, which PhysicsWorld sets and clears, tells whether it is registered.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace eng {

Collider::~Collider() {
    if (m_World) m_World->RemoveCollider(this);
}

void Collider::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    MarkDirty();
}

Rigidbody* Collider::attachedRigidbody() const {
    // m_Body is maintained only while registered; otherwise the object is searched.
    if (m_World) return m_Body;
    return gameObject() ? gameObject()->GetComponent<Rigidbody>() : nullptr;
}

int Collider::layer() const {
    return gameObject()->layer();
}

void Collider::MarkDirty() {
    m_Dirty = true;
    if (m_World) m_World->ShapeChanged(this);
}

void Collider::OnAttached() {
    if (!gameObject()->activeInHierarchy()) return;
    if (PhysicsWorld* w = PhysicsWorld::Of(gameObject()->world())) w->AddCollider(this);
}

void Collider::OnHierarchyActiveChanged(bool active) {
    PhysicsWorld* w = PhysicsWorld::Of(gameObject()->world());
    if (!w) return;
    if (active)
        w->AddCollider(this);
    else if (m_World)
        m_World->RemoveCollider(this);
}

void Collider::OnBeforeDestroy() {
    // Clears m_World, so the destructor does not remove it again.
    if (m_World) m_World->RemoveCollider(this);
}

void SphereCollider::SetRadius(float r) {
    m_Radius = r;
    MarkDirty();
}

} // namespace eng
