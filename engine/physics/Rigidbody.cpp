#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

// Negative settings become 0, and the mass goes through SetMass so that its inverse is derived
// with it.
Rigidbody::Rigidbody(const Desc& d)
    : m_Drag(d.drag < 0 ? 0 : d.drag), m_AngularDrag(d.angularDrag < 0 ? 0 : d.angularDrag),
      m_MaxAngularVelocity(d.maxAngularVelocity < 0 ? 0 : d.maxAngularVelocity),
      m_SleepThreshold(d.sleepThreshold < 0 ? 0 : d.sleepThreshold), m_Constraints(d.constraints),
      m_UseGravity(d.useGravity), m_IsKinematic(d.isKinematic) {
    SetMass(d.mass);
}

Rigidbody::~Rigidbody() {
    if (m_World) m_World->RemoveBody(this);
}

void Rigidbody::SetPosition(Vector3 p) {
    m_Position = p;
    m_Moved = true;
    if (gameObject()) {
        transform()->SetPosition(p);
        m_SyncedLocalPosition = transform()->localPosition();
    }
    WakeUp();
}

void Rigidbody::SetRotation(Quaternion q) {
    m_Rotation = q;
    if (gameObject()) {
        transform()->SetRotation(q);
        m_SyncedLocalRotation = transform()->localRotation();
    }
    WakeUp();
}

void Rigidbody::SetVelocity(Vector3 v) {
    m_Velocity = v;
    // Wakes a sleeping body; on an awake one the sleep timer runs on: it measures the velocity
    // a step ends with, so a body whose velocity is set every step can still fall asleep.
    if (m_Sleeping && (v.x != 0 || v.y != 0 || v.z != 0)) WakeUp();
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    m_AngularVelocity = w;
    if (w.x != 0 || w.y != 0 || w.z != 0) WakeUp();
}

void Rigidbody::SetMass(float mass) {
    // A zero, negative or NaN mass becomes 1e-7, which keeps the inverse finite.
    m_Mass = mass > 1e-7f ? mass : 1e-7f;
    m_InvMass = 1.0f / m_Mass;
}

void Rigidbody::SetUseGravity(bool on) {
    m_UseGravity = on;
    WakeUp();
}

void Rigidbody::SetIsKinematic(bool on) {
    m_IsKinematic = on;
    if (on) {
        // The old motion is dropped for good; switching back to dynamic does not restore it.
        m_Velocity = {};
        m_AngularVelocity = {};
    }
    WakeUp();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    m_Constraints = c;
    WakeUp();
}

void Rigidbody::Sleep() {
    m_Sleeping = true;
    m_Velocity = {};
    m_AngularVelocity = {};
    m_LowEnergyTime = 0;
}

void Rigidbody::WakeUp() {
    m_Sleeping = false;
    m_LowEnergyTime = 0;
}

void Rigidbody::PullPoseFromTransform() {
    Transform* t = transform();
    m_Moved = true;
    m_Position = t->position();
    m_Rotation = t->rotation();
    m_SyncedLocalPosition = t->localPosition();
    m_SyncedLocalRotation = t->localRotation();
}

void Rigidbody::OnAttached() {
    // The pose is read even for an inactive object, which joins the world later through
    // OnHierarchyActiveChanged.
    PullPoseFromTransform();
    if (!gameObject()->activeInHierarchy()) return;
    if (PhysicsWorld* w = PhysicsWorld::Of(gameObject()->world())) w->AddBody(this);
}

void Rigidbody::OnHierarchyActiveChanged(bool active) {
    PhysicsWorld* w = PhysicsWorld::Of(gameObject()->world());
    if (!w) return;
    if (active) {
        PullPoseFromTransform();
        w->AddBody(this);
    } else if (m_World) {
        m_World->RemoveBody(this);
    }
}

void Rigidbody::OnBeforeDestroy() {
    if (m_World) m_World->RemoveBody(this);
}

} // namespace eng
