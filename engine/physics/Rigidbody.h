#pragma once
// A rigid body: the moving part of a ball. The physics world (PhysicsWorld.h) integrates it
// each fixed step, detects its contacts through the colliders on its object, applies the
// engine's own contact response and reports new contacts to the object's behaviours. The
// game takes the motion over by setting the velocity itself (game/ball).
//
// The body's pose is the truth during a step; the world writes it to the object's Transform
// after each step. Moving the object's Transform directly (or SetPosition here) teleports
// the body before the next step.
//
// Units: table units (0.1 m), seconds; velocities in units/s, angular velocity in rad/s.

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace eng {

class PhysicsWorld;
class SphereCollider;

// Bit flags, combined with |.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

class Rigidbody : public Component {
public:
    // Settings a body is made with: AddComponent<Rigidbody>(Rigidbody::Desc{.mass = 1}).
    struct Desc {
        float mass = 1;
        // Linear drag: each step the velocity is divided by (1 + drag * dt); 0 is none, a very
        // large value holds the body still.
        float drag = 0;
        float angularDrag = 0.05f;
        float maxAngularVelocity = 7; // rad/s
        bool useGravity = true;
        bool isKinematic = false;
        RigidbodyConstraints constraints = RigidbodyConstraints::None;
        // The body falls asleep once its kinetic energy per unit mass, 0.5 (|v|^2 + |w|^2),
        // stays below this for `sleepDelay` seconds; a sleeping body costs nothing per step.
        float sleepThreshold = 0.005f;
    };

    Rigidbody() = default;
    explicit Rigidbody(const Desc& desc);
    ~Rigidbody() override;

    // Pose. Setting it moves the object's Transform at once and wakes the body.
    Vector3 position() const { return m_Position; }
    void SetPosition(Vector3 p);
    Quaternion rotation() const { return m_Rotation; }
    void SetRotation(Quaternion q);

    Vector3 velocity() const { return m_Velocity; }
    // A non-zero velocity wakes a sleeping body (an awake one keeps its sleep timer).
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const { return m_AngularVelocity; }
    void SetAngularVelocity(Vector3 w);

    float mass() const { return m_Mass; }
    void SetMass(float mass);
    float drag() const { return m_Drag; }
    void SetDrag(float drag) { m_Drag = drag < 0 ? 0 : drag; }
    float angularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag) { m_AngularDrag = drag < 0 ? 0 : drag; }
    float maxAngularVelocity() const { return m_MaxAngularVelocity; }
    void SetMaxAngularVelocity(float w) { m_MaxAngularVelocity = w < 0 ? 0 : w; }
    bool useGravity() const { return m_UseGravity; }
    void SetUseGravity(bool on);
    // A kinematic body is moved only by its pose; it pushes dynamic bodies and is not pushed.
    bool isKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool on);
    RigidbodyConstraints constraints() const { return m_Constraints; }
    void SetConstraints(RigidbodyConstraints c);
    float sleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float e) { m_SleepThreshold = e < 0 ? 0 : e; }

    // Sleep zeroes both velocities and leaves the body where it is until something wakes it
    // (a velocity, a pose, a force of a contact, WakeUp).
    void Sleep();
    void WakeUp();
    bool IsSleeping() const { return m_Sleeping; }

    // Inverse mass as the solver sees it: 0 for a kinematic body.
    float inverseMass() const { return m_IsKinematic ? 0.0f : m_InvMass; }

    // How long a body must stay below its sleep threshold before it sleeps (seconds).
    static constexpr float sleepDelay = 0.4f;

protected:
    void OnAttached() override;
    void OnHierarchyActiveChanged(bool active) override;
    void OnBeforeDestroy() override;

private:
    friend class PhysicsWorld;

    // Reads the pose from the Transform (at attachment, and when the object was moved).
    void PullPoseFromTransform();

    Vector3 m_Position;
    Quaternion m_Rotation;
    Vector3 m_Velocity;
    Vector3 m_AngularVelocity;
    float m_Mass = 1;
    float m_InvMass = 1;
    float m_Drag = 0;
    float m_AngularDrag = 0.05f;
    float m_MaxAngularVelocity = 7;
    float m_SleepThreshold = 0.005f;
    float m_LowEnergyTime = 0; // seconds spent below the sleep threshold
    RigidbodyConstraints m_Constraints = RigidbodyConstraints::None;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    bool m_Sleeping = false;
    bool m_PoseDirty = false; // the rotation turned during the step
    bool m_Moved = false;     // put somewhere since the last step: its contacts begin afresh

    // Bookkeeping of the world that simulates this body.
    PhysicsWorld* m_World = nullptr;
    int m_Index = -1; // slot in the world's body list
    // Its place in the stepping order, given at its first registration in m_SeqWorld and kept
    // when its object is switched off and on again.
    std::uint32_t m_Seq = 0;
    const PhysicsWorld* m_SeqWorld = nullptr;
    SphereCollider* m_Sphere = nullptr; // the body's collision sphere, if any
    Vector3 m_SyncedLocalPosition;      // the Transform's local pose as the world last wrote it
    Quaternion m_SyncedLocalRotation;
};

} // namespace eng
