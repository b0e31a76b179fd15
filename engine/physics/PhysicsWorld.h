#pragma once
// The physics of one World, built for balls on a table: it moves the bodies a fixed step at a
// time, finds their contacts with each other and with the table, answers each new contact
// with the engine's own response (an impulse along the normal with the materials' bounciness,
// and separation of overlapping bodies) and then reports it to both objects' behaviours. The
// game replaces that response with its own for every ball contact (game/ball).
//
// One step (Simulate), in this order:
//   1. bodies whose object was moved are put where their Transform says;
//   2. velocities: gravity, then linear drag v /= (1 + drag dt); constraints;
//   3. contacts at the start positions, the response solved over them, waking sleeping
//      bodies that are pushed. A contact begins when two surfaces closer than `contactOffset`
//      move towards each other or overlap, and lasts while they stay that close; surfaces
//      that only lie close (racked balls) are not in contact until one presses on the other;
//   4. positions advance; a body never passes through another or through the table within
//      the step: it stops where it would touch, keeping its velocity, and the contact is found
//      at the start of the next step; two balls already closer than that do not move closer;
//   5. overlaps left over are separated;
//   6. poses are written to the Transforms, quiet bodies fall asleep;
//   7. contact-enter reports for the pairs that were not in contact at the previous step.
// Dynamic bodies collide through a sphere (the balls); every other collider is table geometry.
// The same inputs give the same bits: fixed iteration orders, no allocation after warm-up,
// only + - * / and sqrt.

#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Shapes.h"

#include <cstdint>
#include <vector>

namespace eng {

class Collider;
class Rigidbody;
class SphereCollider;
class PlaneCollider;

class PhysicsWorld final : public PhysicsSimulation {
public:
    struct Settings {
        // 9.81 m/s^2 in table units (0.1 m).
        Vector3 gravity{0, -98.1f, 0};
        // Surfaces closer than this are in contact.
        float contactOffset = 0.01f;
        // Below this approach speed a contact does not bounce (a resting ball stays put).
        // Against the table the step's own gravity is added to it, whatever the step.
        float bounceThreshold = 1.0f;
        int solverIterations = 6;
    };

    // Installs itself as `world`'s physics and takes in the colliders and bodies already there.
    explicit PhysicsWorld(World& world) : PhysicsWorld(world, Settings{}) {}
    PhysicsWorld(World& world, const Settings& settings);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics installed in `world`, or none.
    static PhysicsWorld* Of(const World& world);

    World& world() const { return m_World; }
    const Settings& settings() const { return m_Settings; }
    Vector3 gravity() const { return m_Settings.gravity; }
    void SetGravity(Vector3 g) { m_Settings.gravity = g; }

    void Simulate(float dt) override;

    // Every collider the cast meets within maxDistance, nearest first (ties in the order the
    // colliders were added). A sphere cast reports a collider that already overlaps the start
    // sphere at distance 0 with a zero point and the normal opposite to the direction; a ray
    // starting inside a collider does not see it. Disabled colliders and layers outside the
    // mask are skipped. Results are appended to `hits` after clearing it.
    void RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask,
                    std::vector<RaycastHit>& hits) const;
    void SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance, unsigned layerMask,
                       std::vector<RaycastHit>& hits) const;

    // Forgets which pairs are in contact, but for bodies resting on a bed: from the next step
    // every other contact begins afresh (and is reported) under the rule of DetectContacts. A
    // shot starts with it, so what touched when the last shot ended does not change this one.
    void RestartContacts();

    // Re-reads every table collider's world shape from its Transform (after moving table
    // geometry; colliders read it themselves when added and when a setting changes).
    void SyncTransforms();

    // ---- For a simulation that runs the world's table outside the world (game/table's core)
    // and hands its final state back.
    // One static collider as the steps see it, in registration order (the order contacts
    // are found in), with the id that orders its pairs.
    struct TableShape {
        const Collider* collider;
        std::uint32_t id;
        geom::WorldShape shape; // `holes` points into the entry's own list
        std::vector<geom::Hole> holes;
    };
    void TableShapes(std::vector<TableShape>& out) const;
    // The id that orders a collider's pairs (0: not in this world).
    std::uint32_t ColliderId(const Collider& c) const { return c.m_World == this ? c.m_Id : 0; }
    // The body's place in the stepping order (-1: not in this world); only the order counts.
    int BodySlot(const Rigidbody& b) const;
    // The radius a body's sphere has in the world (0: none, or disabled).
    float SphereRadius(const Rigidbody& b) const;
    // The pairs in contact after the last step, as (lower id << 32) | higher id, ascending.
    void ContactKeys(std::vector<std::uint64_t>& out) const;
    // Replaces them (keys of colliders no longer in the world are dropped).
    void ReplaceContacts(const std::vector<std::uint64_t>& keys);
    // A body's whole motion state, as a step leaves it; SetBodyState writes the pose to the
    // Transform as a step would (without marking the body moved).
    struct BodyState {
        Vector3 position;
        Quaternion rotation;
        Vector3 velocity, angularVelocity;
        float lowEnergyTime = 0;
        bool sleeping = false;
        bool moved = false; // put somewhere since the last step
    };
    BodyState GetBodyState(const Rigidbody& b) const;
    void SetBodyState(Rigidbody& b, const BodyState& s);

    // Counters, for tests and benchmarks.
    std::uint64_t stepCount() const { return m_Steps; }
    std::uint64_t reportCount() const { return m_Reports; }
    // Sum over the steps of the bodies awake (and not kinematic) in each.
    std::uint64_t movingBodySteps() const { return m_MovingBodySteps; }
    int bodyCount() const;
    int colliderCount() const;
    // Bytes held by the world's own lists and scratch space (not the components).
    size_t MemoryBytes() const;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class SphereCollider;

    // One contact point under the response, between the bodies of two colliders (-1: none,
    // table geometry). The normal points towards side a.
    struct Solver {
        int a, b;
        int pair;
        Vector3 n;
        Vector3 point;
        float invA, invB;
        float target;  // normal relative velocity wanted after the response
        float impulse; // accumulated along n
        float separation;
    };
    // A pair of colliders in contact this step; side a is the one added first (lower id).
    struct PairContact {
        Collider* ca;
        Collider* cb;
        int bodyA, bodyB;
        int firstPoint, pointCount; // in m_Solver, seen from side a
        Vector3 relativeVelocity;   // a minus b, before the response
        float impulse;              // total along the normals, towards a
        float separation;           // smallest of the points
    };
    struct Parent {
        const Transform* transform;
        Vector3 position;
        Quaternion rotation, inverse;
        Vector3 scale;
    };
    struct Pair {
        std::uint64_t key; // (lower id << 32) | higher id
        Collider* a;
        Collider* b;
        // Index in m_PairContacts; -1 for a pair at rest carried over; -2 - k for a ball resting
        // on a bed, entry k of m_Flat.
        int contact;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    // A ball on the flat part of a bed: the commonest contact by far, answered directly (the
    // bed only stops the ball going down) instead of through the solver.
    struct Flat {
        int body;
        Collider* bed;
        float y; // the bed's height
        float separation;
        float restitution;
        float impulse;
        Vector3 velocity; // the ball's, before the response
    };

    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body);
    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider);
    void LinkSphere(Rigidbody* body);
    void ShapeChanged(Collider* collider);

    void Compact();
    void RefreshStatics() const;
    void BuildGrid() const;
    void UpdateSphere(SphereCollider* sphere) const;
    void RefreshParentPose(Rigidbody* body);
    void WritePose(Rigidbody* body);
    void DetectContacts();
    void SolveVelocities();
    void AdvancePositions(float dt);
    void SeparateOverlaps();
    void DeliverReports();
    // The statics whose bounds meet the box; with `grid` false only the beds (for a ball that
    // is known to be far from every other piece of the table).
    template <class Fn> void ForStaticsNear(const geom::Aabb& box, Fn&& fn, bool grid = true) const;
    // Whether the sphere of body slot i, centred at c, is more than `reach` from every static
    // but the beds (its centre's distance to their surfaces). Answered from the slot's last
    // measured clearance where it suffices, otherwise measured again at c.
    bool ClearOfGeometry(size_t i, Vector3 c, float reach);
    void CastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance, unsigned layerMask,
                 std::vector<RaycastHit>& hits) const;
    geom::WorldShape BodySphereShape(const Rigidbody* body) const;
    const Parent& ParentPose(const Transform* parent);
    void SweepCandidates();
    static bool Awake(const Collider* c);

    World& m_World;
    Settings m_Settings;
    float m_Dt = 0;
    std::uint64_t m_Steps = 0;
    std::uint64_t m_Reports = 0;
    std::uint64_t m_MovingBodySteps = 0;
    std::uint32_t m_NextId = 1;
    std::uint32_t m_NextBodySeq = 1;
    bool m_Simulating = false;
    bool m_NeedsCompaction = false;
    mutable bool m_GridDirty = true;
    bool m_OrderDirty = true;

    std::vector<Rigidbody*> m_Bodies;   // registration order; holes until compaction
    std::vector<Collider*> m_Colliders; // registration order; holes until compaction

    // Table geometry: world shapes and a uniform grid over the table (x, z) listing, per cell,
    // the statics within reach of a sphere whose centre is in the cell.
    struct Static {
        Collider* collider;
        geom::WorldShape shape;
        std::vector<geom::Hole> holes; // a bed's holes in world space
    };
    mutable std::vector<Static> m_Statics;
    mutable std::vector<int> m_StaticOfCollider; // collider slot -> index in m_Statics, or -1
    mutable float m_GridMinX = 0, m_GridMinZ = 0, m_GridCell = 1;
    mutable int m_GridW = 0, m_GridH = 0;
    mutable std::vector<int> m_CellStart; // CSR: m_CellItems[m_CellStart[c] .. m_CellStart[c + 1])
    mutable std::vector<int> m_CellItems;
    mutable std::vector<int> m_Planes;                // beds, outside the grid
    mutable std::vector<std::uint32_t> m_StaticStamp; // de-duplicates statics met in several cells
    mutable std::uint32_t m_Stamp = 0;

    // Per step (capacity kept between steps).
    std::vector<Parent> m_Parents;
    int m_ParentsFrame = -1;
    struct BodySphere {
        Vector3 c;
        float r;
        SphereCollider* sphere; // none: the body has no enabled sphere
    };
    std::vector<BodySphere> m_Spheres; // per body slot, at the start of the step
    std::vector<int> m_Order;          // bodies with spheres, sorted by min x (sweep and prune)
    std::vector<float> m_OrderKey;
    std::vector<Solver> m_Solver;
    std::vector<PairContact> m_PairContacts;
    std::vector<ContactPoint> m_Points;
    std::vector<ContactPoint> m_Flipped;
    std::vector<Pair> m_Pairs, m_PrevPairs;
    std::vector<Flat> m_Flat;
    std::vector<Collider*> m_FlatOf;                // per body slot: the bed it rests on this step, or none
    std::vector<std::pair<int, int>> m_Candidates;  // body slot pairs from the sweep
    std::vector<std::uint8_t> m_CandidateInContact; // per candidate: a contact this step
    std::vector<int> m_StaticPairsBegin, m_StaticPairsEnd; // per body slot, into m_PairContacts
    std::vector<Vector3> m_StartPosition;                  // per body slot, at the start of the step
    std::vector<float> m_Advance;                          // fraction of the step each body may move
    // Per body slot: a lower bound of the distance from m_ClearanceAt to every static but the
    // beds (negative: not measured). A ball moves far between two measurements, so most
    // steps of a ball away from the cushions meet no table geometry but the bed.
    mutable std::vector<float> m_Clearance;
    std::vector<Vector3> m_ClearanceAt;
    mutable std::vector<RaycastHit> m_CastScratch;
};

} // namespace eng
