#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/DMath.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CupCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

inline float Abs(float v) {
    return v < 0 ? -v : v;
}
// A sphere stays a sphere under uneven scale and takes the largest factor: scale (1, -3, 2) gives
// 3.
inline float MaxAbs(Vector3 v) {
    const float a = Abs(v.x), b = Abs(v.y), c = Abs(v.z);
    return a > b ? (a > c ? a : c) : (b > c ? b : c);
}
inline bool IsZero(Vector3 v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}
// An exact test: a rotation that is merely close to identity takes the general path.
inline bool IsIdentity(const Quaternion& q) {
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}

// Serves velocities and position corrections alike, so a frozen axis gains neither speed nor
// displacement.
inline Vector3 MaskPosition(Vector3 v, RigidbodyConstraints c) {
    if (c == RigidbodyConstraints::None) return v;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionX)) v.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionY)) v.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0;
    return v;
}
inline Vector3 MaskRotation(Vector3 w, RigidbodyConstraints c) {
    if (c == RigidbodyConstraints::None) return w;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0;
    return w;
}
// Needs every bit of FreezePosition. A body frozen on fewer axes still counts as movable and is
// held by MaskPosition.
inline bool FrozenInPlace(const Rigidbody* b) {
    const auto all = static_cast<std::uint32_t>(RigidbodyConstraints::FreezePosition);
    return (static_cast<std::uint32_t>(b->constraints()) & all) == all;
}

// The smaller id goes in the high half, so both orders give one key: ids 7 and 3 give 3 * 2^32 +
// 7. Sorting by key orders pairs by lower id, then by higher id.
inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (static_cast<std::uint64_t>(a) << 32) | b : (static_cast<std::uint64_t>(b) << 32) | a;
}

// Surfaces overlapping deeper than this are in contact even when they do not approach.
constexpr float kOverlap = 1e-4f;

// Distance from c to the box (0 inside it).
inline float BoundsDistance(Vector3 c, const geom::Aabb& b) {
    const auto gap = [](float v, float lo, float hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0f); };
    const float dx = gap(c.x, b.min.x, b.max.x), dy = gap(c.y, b.min.y, b.max.y),
                dz = gap(c.z, b.min.z, b.max.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Where the contact points of a stopped body may come within of another surface.
inline float StopGap(float contactOffset) {
    // Half the offset, so that a body halted at this gap lies well within contactOffset and the
    // next DetectContacts finds the contact. An offset of 0.01 stops it 0.005 away.
    return contactOffset * 0.5f;
}

} // namespace

// --- registration ---

PhysicsWorld::PhysicsWorld(World& world, const Settings& settings) : m_World(world), m_Settings(settings) {
    // With no iteration SolveVelocities would give the contacts in m_Solver no impulse.
    if (m_Settings.solverIterations < 1) m_Settings.solverIterations = 1;
    world.SetPhysics(this);
    // Bodies go first: LinkSphere skips colliders that are not registered yet, and AddCollider
    // then finds each body in place and links to it.
    for (Rigidbody* b : world.FindObjectsOfType<Rigidbody>())
        AddBody(b);
    for (Collider* c : world.FindObjectsOfType<Collider>())
        AddCollider(c);
}

// Bodies and colliders can outlive the physics. Their pointers back to it are cleared, since
// Collider, for one, calls through m_World whenever it is set.
PhysicsWorld::~PhysicsWorld() {
    for (Rigidbody* b : m_Bodies)
        if (b) {
            b->m_World = nullptr;
            b->m_Index = -1;
            b->m_Sphere = nullptr;
        }
    for (Collider* c : m_Colliders)
        if (c) {
            c->m_World = nullptr;
            c->m_Index = -1;
            c->m_Body = nullptr;
        }
    // Other physics may have been installed in the meantime, and that one stays.
    if (m_World.physics() == this) m_World.SetPhysics(nullptr);
}

// The cast gives null both when the world has no physics and when its physics is of another type.
PhysicsWorld* PhysicsWorld::Of(const World& world) {
    return dynamic_cast<PhysicsWorld*>(world.physics());
}

// Removed bodies leave null slots until Compact runs, so the size of the list would count too
// many.
int PhysicsWorld::bodyCount() const {
    return static_cast<int>(
        std::count_if(m_Bodies.begin(), m_Bodies.end(), [](auto* b) { return b != nullptr; }));
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(
        std::count_if(m_Colliders.begin(), m_Colliders.end(), [](auto* c) { return c != nullptr; }));
}

void PhysicsWorld::AddBody(Rigidbody* body) {
    if (body->m_World == this) return;
    body->m_World = this;
    if (body->m_SeqWorld != this) {
        body->m_SeqWorld = this;
        body->m_Seq = m_NextBodySeq++;
    }
    // A body switched on again takes back its place in the order (compaction sorts).
    if (!m_Bodies.empty() && m_Bodies.back() && m_Bodies.back()->m_Seq > body->m_Seq)
        m_NeedsCompaction = true;
    body->m_Index = static_cast<int>(m_Bodies.size());
    m_Bodies.push_back(body);
    body->PullPoseFromTransform();
    LinkSphere(body);
    m_OrderDirty = true;
    m_GridDirty = true; // colliders on its object stop being table geometry
}

// Empties the slot instead of erasing it, because m_Index and the lists of a step under way hold
// slot numbers. Colliders left on the object lose m_Body and become static geometry at the next
// RefreshStatics.
void PhysicsWorld::RemoveBody(Rigidbody* body) {
    if (body->m_World != this) return;
    m_Bodies[static_cast<size_t>(body->m_Index)] = nullptr;
    for (Collider* c : m_Colliders)
        if (c && c->m_Body == body) c->m_Body = nullptr;
    body->m_World = nullptr;
    body->m_Index = -1;
    body->m_Sphere = nullptr;
    m_NeedsCompaction = true;
    m_OrderDirty = true;
    m_GridDirty = true;
}

// Gives m_Body to each registered collider on the object and makes the first SphereCollider the
// one the body collides with. Other colliders there take no part: RefreshStatics skips them
// because they have a body, CastAll because they are not its m_Sphere.
void PhysicsWorld::LinkSphere(Rigidbody* body) {
    body->m_Sphere = nullptr;
    for (const auto& comp : body->gameObject()->components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->m_World != this) continue;
        c->m_Body = body;
        if (auto* s = dynamic_cast<SphereCollider*>(c); s && !body->m_Sphere) {
            body->m_Sphere = s;
            UpdateSphere(s);
        }
    }
}

void PhysicsWorld::AddCollider(Collider* collider) {
    if (collider->m_World == this) return;
    collider->m_World = this;
    if (collider->m_IdWorld != this) {
        collider->m_IdWorld = this;
        collider->m_Id = m_NextId++;
    }
    if (!m_Colliders.empty() && m_Colliders.back() && m_Colliders.back()->m_Id > collider->m_Id)
        m_NeedsCompaction = true;
    collider->m_Index = static_cast<int>(m_Colliders.size());
    collider->m_Dirty = true;
    collider->m_Body = nullptr;
    m_Colliders.push_back(collider);
    if (auto* b = collider->gameObject()->GetComponent<Rigidbody>(); b && b->m_World == this) LinkSphere(b);
    m_OrderDirty = true;
    m_GridDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* collider) {
    if (collider->m_World != this) return;
    m_Colliders[static_cast<size_t>(collider->m_Index)] = nullptr;
    if (Rigidbody* b = collider->m_Body; b && b->m_Sphere == collider) {
        b->m_Sphere = nullptr;
        LinkSphere(b);
        if (b->m_Sphere == collider) b->m_Sphere = nullptr;
    }
    // Forget its pairs without moving anything: a report may be under way.
    for (auto* list : {&m_Pairs, &m_PrevPairs})
        for (Pair& p : *list)
            if (p.a == collider || p.b == collider) p.a = p.b = nullptr;
    // DeliverReports skips contacts whose colliders are null. Erasing them instead would shift the
    // indices that m_Pairs holds into this list.
    for (PairContact& pc : m_PairContacts)
        if (pc.ca == collider || pc.cb == collider) pc.ca = pc.cb = nullptr;
    collider->m_World = nullptr;
    collider->m_Index = -1;
    collider->m_Body = nullptr;
    m_NeedsCompaction = true;
    m_OrderDirty = true;
    m_GridDirty = true;
}

// A collider with a body is refreshed at once, because the step reads its cached radius and centre
// directly. Static ones wait for RefreshStatics, so several changes in a row cost one rebuild.
void PhysicsWorld::ShapeChanged(Collider* collider) {
    if (collider->m_Body) {
        if (auto* s = dynamic_cast<SphereCollider*>(collider)) UpdateSphere(s);
        m_OrderDirty = true; // enabled or not
    } else {
        m_GridDirty = true;
    }
}

// Caches the radius and centre with the object's scale applied, but not its rotation, which the
// users of m_ScaledCenter apply from the body's current pose. A radius of 0.5 under scale (2, 1,
// 1) becomes 1.
void PhysicsWorld::UpdateSphere(SphereCollider* s) const {
    const Vector3 scale = s->transform()->lossyScale();
    s->m_ScaledRadius = s->m_Radius * MaxAbs(scale);
    s->m_ScaledCenter = Vector3::Scale(scale, s->m_Center);
    s->m_Dirty = false;
}

void PhysicsWorld::Compact() {
    // Bodies and colliders in the order of their first registration, whatever was switched
    // off and on since: a shot's outcome must not depend on the table's history.
    std::erase(m_Bodies, nullptr);
    std::sort(m_Bodies.begin(), m_Bodies.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->m_Seq < b->m_Seq; });
    for (size_t i = 0; i < m_Bodies.size(); ++i)
        m_Bodies[i]->m_Index = static_cast<int>(i);
    std::erase(m_Colliders, nullptr);
    std::sort(m_Colliders.begin(), m_Colliders.end(),
              [](const Collider* a, const Collider* b) { return a->m_Id < b->m_Id; });
    for (size_t i = 0; i < m_Colliders.size(); ++i)
        m_Colliders[i]->m_Index = static_cast<int>(i);
    std::erase_if(m_PrevPairs, [](const Pair& p) { return p.a == nullptr; });
    std::fill(m_Clearance.begin(), m_Clearance.end(), -1.0f);
    m_NeedsCompaction = false;
    m_OrderDirty = true;
    m_GridDirty = true;
}

void PhysicsWorld::RestartContacts() {
    const auto onBed = [](const Collider* c) { return c && c->shape() == Collider::Shape::Plane; };
    std::erase_if(m_PrevPairs, [&](const Pair& p) { return !p.a || !(onBed(p.a) || onBed(p.b)); });
}

// For objects moved or rescaled from outside. Spheres of bodies are recomputed here because the
// step itself does not look at their scale again; static shapes wait for the next step or cast.
void PhysicsWorld::SyncTransforms() {
    for (Collider* c : m_Colliders)
        if (c) c->m_Dirty = true;
    for (Rigidbody* b : m_Bodies)
        if (b && b->m_Sphere) UpdateSphere(b->m_Sphere);
    m_GridDirty = true;
}

// --- table geometry ---

void PhysicsWorld::RefreshStatics() const {
    m_Statics.clear();
    m_StaticOfCollider.assign(m_Colliders.size(), -1);
    for (size_t i = 0; i < m_Colliders.size(); ++i) {
        Collider* c = m_Colliders[i];
        if (!c || c->m_Body || !c->enabled()) continue;
        const Transform* t = c->transform();
        Static st{c, {}, {}};
        geom::WorldShape& s = st.shape;
        s.type = c->shape();
        const Vector3 scale = t->lossyScale();
        const Quaternion rot = t->rotation();
        switch (c->shape()) {
        case Collider::Shape::Sphere: {
            auto* sc = static_cast<SphereCollider*>(c);
            s.c = t->TransformPoint(sc->center());
            s.r = sc->radius() * MaxAbs(scale);
            break;
        }
        case Collider::Shape::Box: {
            auto* bc = static_cast<BoxCollider*>(c);
            s.c = t->TransformPoint(bc->center());
            s.rot = rot;
            s.inv = Quaternion::Inverse(rot);
            s.axisAligned = IsIdentity(rot);
            const Vector3 size = Vector3::Scale(scale, bc->size());
            s.h = {Abs(size.x) * 0.5f, Abs(size.y) * 0.5f, Abs(size.z) * 0.5f};
            break;
        }
        case Collider::Shape::Capsule: {
            auto* cc = static_cast<CapsuleCollider*>(c);
            const Vector3 center = t->TransformPoint(cc->center());
            const int d = cc->direction();
            const float axial = Abs(d == 0 ? scale.x : (d == 1 ? scale.y : scale.z));
            const float ra = Abs(d == 0 ? scale.y : scale.x), rb = Abs(d == 2 ? scale.y : scale.z);
            s.r = cc->radius() * (ra > rb ? ra : rb);
            float half = cc->height() * axial * 0.5f - s.r;
            if (half < 0) half = 0;
            const Vector3 local = d == 0 ? Vector3::right() : (d == 1 ? Vector3::up() : Vector3::forward());
            const Vector3 axis = rot * local;
            s.a = center - axis * half;
            s.b = center + axis * half;
            break;
        }
        case Collider::Shape::Plane: {
            auto* pc = static_cast<PlaneCollider*>(c);
            const Vector3 p = t->position();
            const float sx = Abs(scale.x), sz = Abs(scale.z);
            s.y = p.y;
            s.minX = p.x - pc->size().x * sx * 0.5f;
            s.maxX = p.x + pc->size().x * sx * 0.5f;
            s.minZ = p.z - pc->size().y * sz * 0.5f;
            s.maxZ = p.z + pc->size().y * sz * 0.5f;
            for (const PlaneCollider::Hole& h : pc->holes())
                st.holes.push_back(
                    {p.x + h.center.x * sx, p.z + h.center.y * sz, h.radius * (sx > sz ? sx : sz)});
            break;
        }
        case Collider::Shape::Cup: {
            auto* cup = static_cast<CupCollider*>(c);
            const Vector3 p = t->position();
            const float sxz = Abs(scale.x) > Abs(scale.z) ? Abs(scale.x) : Abs(scale.z);
            s.c = p;
            s.r = cup->radius() * sxz;
            s.floorY = p.y - cup->depth() * Abs(scale.y);
            s.wallTop = p.y + cup->wallHeight() * Abs(scale.y);
            const Vector2 m = cup->mouthDirection();
            const float len = std::sqrt(m.x * m.x + m.y * m.y);
            if (cup->mouthHalfAngle() > 0 && len > 0) {
                s.mouthX = m.x / len;
                s.mouthZ = m.y / len;
                s.mouthCos = dmath::CosDeg(cup->mouthHalfAngle());
            }
            break;
        }
        }
        c->m_Dirty = false;
        m_StaticOfCollider[i] = static_cast<int>(m_Statics.size());
        m_Statics.push_back(std::move(st));
    }
    for (Static& st : m_Statics) {
        st.shape.holes = st.holes.data();
        st.shape.holeCount = static_cast<int>(st.holes.size());
        geom::ComputeBounds(st.shape);
    }
    m_StaticStamp.assign(m_Statics.size(), 0);
    m_Stamp = 0;
    std::fill(m_Clearance.begin(), m_Clearance.end(), -1.0f);
    BuildGrid();
    m_GridDirty = false;
}

// Sorts the statics into cells over x and z; height plays no part. The statics of cell i are
// m_CellItems from m_CellStart[i] up to, but not including, m_CellStart[i + 1], and one that spans
// several cells is listed in each.
void PhysicsWorld::BuildGrid() const {
    m_CellStart.clear();
    m_CellItems.clear();
    m_Planes.clear();
    m_GridW = m_GridH = 0;
    // Beds cover every cell: they are met directly, not through the grid.
    for (size_t si = 0; si < m_Statics.size(); ++si)
        if (m_Statics[si].shape.type == Collider::Shape::Plane) m_Planes.push_back(static_cast<int>(si));
    // With nothing but planes m_GridW stays 0, which tells ForStaticsNear to stop after them.
    if (m_Statics.size() == m_Planes.size()) return;
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (const Static& st : m_Statics) {
        if (st.shape.type == Collider::Shape::Plane) continue;
        minX = std::min(minX, st.shape.bounds.min.x);
        maxX = std::max(maxX, st.shape.bounds.max.x);
        minZ = std::min(minZ, st.shape.bounds.min.z);
        maxZ = std::max(maxZ, st.shape.bounds.max.z);
    }
    // About a ball's size per cell; at most 256 cells a side however large the geometry.
    float cell = 1.0f;
    // Doubles the cell until both sides fit. A span of 600 gives 600, 300, then 150 cells, so the
    // cell is 4 and the grid 151 wide, the extra one holding the far edge.
    while ((maxX - minX) / cell > 255.0f || (maxZ - minZ) / cell > 255.0f)
        cell *= 2.0f;
    m_GridCell = cell;
    m_GridMinX = minX;
    m_GridMinZ = minZ;
    m_GridW = static_cast<int>((maxX - minX) / cell) + 1;
    m_GridH = static_cast<int>((maxZ - minZ) / cell) + 1;
    const auto cellRange = [&](const geom::Aabb& b, int& x0, int& x1, int& z0, int& z1) {
        x0 = std::clamp(static_cast<int>((b.min.x - m_GridMinX) / cell), 0, m_GridW - 1);
        x1 = std::clamp(static_cast<int>((b.max.x - m_GridMinX) / cell), 0, m_GridW - 1);
        z0 = std::clamp(static_cast<int>((b.min.z - m_GridMinZ) / cell), 0, m_GridH - 1);
        z1 = std::clamp(static_cast<int>((b.max.z - m_GridMinZ) / cell), 0, m_GridH - 1);
    };
    // Counts are stored one slot late so that the running sum turns them into starts. Cells with
    // 2, 0 and 3 items give 0, 2, 0, 3 and then 0, 2, 2, 5: the last cell spans 2 to 5.
    m_CellStart.assign(static_cast<size_t>(m_GridW * m_GridH + 1), 0);
    for (const Static& st : m_Statics) {
        if (st.shape.type == Collider::Shape::Plane) continue;
        int x0, x1, z0, z1;
        cellRange(st.shape.bounds, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                m_CellStart[static_cast<size_t>(z * m_GridW + x + 1)]++;
    }
    for (size_t i = 1; i < m_CellStart.size(); ++i)
        m_CellStart[i] += m_CellStart[i - 1];
    m_CellItems.assign(static_cast<size_t>(m_CellStart.back()), 0);
    // A write position for each cell, advanced as it fills, so m_CellStart keeps the starts.
    // Statics are placed in index order, which keeps every cell's list ascending.
    std::vector<int> fill(m_CellStart.begin(), m_CellStart.end() - 1);
    for (size_t si = 0; si < m_Statics.size(); ++si) {
        if (m_Statics[si].shape.type == Collider::Shape::Plane) continue;
        int x0, x1, z0, z1;
        cellRange(m_Statics[si].shape.bounds, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                m_CellItems[static_cast<size_t>(fill[static_cast<size_t>(z * m_GridW + x)]++)] =
                    static_cast<int>(si);
    }
}

template <class Fn> void PhysicsWorld::ForStaticsNear(const geom::Aabb& box, Fn&& fn, bool grid) const {
    for (const int si : m_Planes)
        if (m_Statics[static_cast<size_t>(si)].shape.bounds.Overlaps(box)) fn(si);
    if (m_GridW == 0 || !grid) return;
    const float cell = m_GridCell;
    const float gx = box.min.x - m_GridMinX, gz = box.min.z - m_GridMinZ;
    const float hx = box.max.x - m_GridMinX, hz = box.max.z - m_GridMinZ;
    if (hx < 0 || hz < 0 || gx > static_cast<float>(m_GridW) * cell ||
        gz > static_cast<float>(m_GridH) * cell)
        return;
    const int x0 = std::clamp(static_cast<int>(gx / cell), 0, m_GridW - 1);
    const int x1 = std::clamp(static_cast<int>(hx / cell), 0, m_GridW - 1);
    const int z0 = std::clamp(static_cast<int>(gz / cell), 0, m_GridH - 1);
    const int z1 = std::clamp(static_cast<int>(hz / cell), 0, m_GridH - 1);
    if (++m_Stamp == 0) {
        std::fill(m_StaticStamp.begin(), m_StaticStamp.end(), 0u);
        m_Stamp = 1;
    }
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const size_t cellIndex = static_cast<size_t>(z * m_GridW + x);
            for (int k = m_CellStart[cellIndex]; k < m_CellStart[cellIndex + 1]; ++k) {
                const int si = m_CellItems[static_cast<size_t>(k)];
                if (m_StaticStamp[static_cast<size_t>(si)] == m_Stamp) continue;
                m_StaticStamp[static_cast<size_t>(si)] = m_Stamp;
                if (m_Statics[static_cast<size_t>(si)].shape.bounds.Overlaps(box)) fn(si);
            }
        }
}

bool PhysicsWorld::ClearOfGeometry(size_t i, Vector3 c, float reach) {
    // Rounding in the distances is far below this.
    constexpr float kSafety = 1e-3f;
    // How far beyond the reach asked for a measurement looks: the ball then goes this far
    // before it is measured again.
    constexpr float kLookAhead = 1.0f;
    constexpr float kRetry = 0.25f;
    const float need = reach + kSafety;
    const auto holds = [&] {
        const float spare = m_Clearance[i] - need;
        return spare > 0 && (c - m_ClearanceAt[i]).SqrMagnitude() < spare * spare;
    };
    if (m_Clearance[i] >= 0) {
        if (holds()) return true;
        // Close to the table (at a cushion, in a pocket's reach): measured again only once the
        // ball has gone some way, the steps between take the whole table walk.
        if ((c - m_ClearanceAt[i]).SqrMagnitude() < kRetry * kRetry) return false;
    }
    // A static whose bounds miss the box c +- look is at least that far from c.
    const float look = need + kLookAhead;
    float clearance = look;
    ForStaticsNear({{c.x - look, c.y - look, c.z - look}, {c.x + look, c.y + look, c.z + look}}, [&](int si) {
        const geom::WorldShape& shape = m_Statics[static_cast<size_t>(si)].shape;
        if (shape.type == Collider::Shape::Plane) return;
        // A pocket's cup lies within its bounds; the other shapes know their own distance.
        const float d = shape.type == Collider::Shape::Cup ? BoundsDistance(c, shape.bounds)
                                                           : geom::DistanceBound(c, shape);
        if (d < clearance) clearance = d;
    });
    m_Clearance[i] = clearance;
    m_ClearanceAt[i] = c;
    return holds();
}

// Uses the body's present pose rather than m_Spheres, which holds the start of the last step, so a
// cast sees bodies where they are now. The body must have an m_Sphere.
geom::WorldShape PhysicsWorld::BodySphereShape(const Rigidbody* body) const {
    geom::WorldShape s;
    s.type = Collider::Shape::Sphere;
    const SphereCollider* sc = body->m_Sphere;
    s.c = IsZero(sc->m_ScaledCenter) ? body->m_Position
                                     : body->m_Position + body->m_Rotation * sc->m_ScaledCenter;
    s.r = sc->m_ScaledRadius;
    geom::ComputeBounds(s);
    return s;
}

// A static collider has no body and counts as not awake. A sleeping ball against a cushion
// therefore has no awake side, and DetectContacts carries the pair over; dropped, it would be
// reported as new when the ball wakes.
bool PhysicsWorld::Awake(const Collider* c) {
    return c->m_Body && !c->m_Body->m_Sleeping;
}

// --- the step ---

void PhysicsWorld::Simulate(float dt) {
    if (!(dt > 0) || m_Simulating) return;
    m_Simulating = true;
    m_Dt = dt;
    ++m_Steps;
    if (m_NeedsCompaction) Compact();
    if (m_GridDirty) RefreshStatics();
    // Parents of bodies (the balls' pivot) are read once a frame: they move, if ever, in a
    // frame's updates, which come after its physics steps.
    if (m_World.time().frameCount != m_ParentsFrame) {
        m_Parents.clear();
        m_ParentsFrame = m_World.time().frameCount;
    }

    const size_t n = m_Bodies.size();
    m_StartPosition.resize(n);
    m_Advance.resize(n);
    m_Spheres.resize(n);
    m_StaticPairsBegin.resize(n);
    m_StaticPairsEnd.resize(n);
    m_Clearance.resize(n, -1.0f);
    m_ClearanceAt.resize(n);

    // 1. Bodies moved through their Transform; 2. velocities.
    const Vector3 g = m_Settings.gravity * dt;
    for (size_t i = 0; i < n; ++i) {
        Rigidbody* b = m_Bodies[i];
        const Transform* t = b->transform();
        if (t->localPosition() != b->m_SyncedLocalPosition ||
            t->localRotation() != b->m_SyncedLocalRotation) {
            b->PullPoseFromTransform();
            b->WakeUp();
        }
        m_StartPosition[i] = b->m_Position;
        if (b->m_Sphere && b->m_Sphere->enabled()) {
            const SphereCollider* sc = b->m_Sphere;
            m_Spheres[i] = {IsZero(sc->m_ScaledCenter) ? b->m_Position
                                                       : b->m_Position + b->m_Rotation * sc->m_ScaledCenter,
                            sc->m_ScaledRadius, b->m_Sphere};
        } else {
            m_Spheres[i] = {b->m_Position, 0, nullptr};
        }
        if (b->m_Sleeping || b->m_IsKinematic) continue;
        ++m_MovingBodySteps;
        Vector3 v = b->m_Velocity;
        if (b->m_UseGravity) v += g;
        if (b->m_Drag > 0) v = v / (1.0f + b->m_Drag * dt);
        b->m_Velocity = MaskPosition(v, b->m_Constraints);
        Vector3 w = b->m_AngularVelocity;
        if (!IsZero(w)) {
            if (b->m_AngularDrag > 0) w = w / (1.0f + b->m_AngularDrag * dt);
            const float w2 = w.SqrMagnitude();
            const float maxW = b->m_MaxAngularVelocity;
            if (w2 > maxW * maxW) w = w * (maxW / std::sqrt(w2));
            b->m_AngularVelocity = MaskRotation(w, b->m_Constraints);
        }
    }

    DetectContacts();
    SolveVelocities();
    AdvancePositions(dt);
    SeparateOverlaps();

    // 6. Poses out; quiet bodies fall asleep.
    for (size_t i = 0; i < n; ++i) {
        Rigidbody* b = m_Bodies[i];
        if (b->m_Position != m_StartPosition[i] || b->m_PoseDirty) WritePose(b);
        b->m_Moved = false;
        if (b->m_Sleeping || b->m_IsKinematic) continue;
        const float e = 0.5f * (b->m_Velocity.SqrMagnitude() + b->m_AngularVelocity.SqrMagnitude());
        if (e < b->m_SleepThreshold) {
            b->m_LowEnergyTime += dt;
            if (b->m_LowEnergyTime >= Rigidbody::sleepDelay) b->Sleep();
        } else {
            b->m_LowEnergyTime = 0;
        }
    }

    DeliverReports();
    std::swap(m_Pairs, m_PrevPairs);
    m_Simulating = false;
}

// The reference points into m_Parents and can dangle once a later call adds a parent, so use it
// before calling again.
const PhysicsWorld::Parent& PhysicsWorld::ParentPose(const Transform* parent) {
    for (const Parent& p : m_Parents)
        if (p.transform == parent) return p;
    Parent p{parent, parent->position(), parent->rotation(), {}, parent->lossyScale()};
    p.inverse = Quaternion::Inverse(p.rotation);
    m_Parents.push_back(p);
    return m_Parents.back();
}

void PhysicsWorld::WritePose(Rigidbody* b) {
    Transform* t = b->transform();
    const Transform* parent = t->parent();
    if (!parent) {
        t->SetLocalPosition(b->m_Position);
        t->SetLocalRotation(b->m_Rotation);
    } else {
        const Parent& p = ParentPose(parent);
        // Undoes the parent's transform from the outside in: position, rotation, then scale. A
        // body at x = 14 under an unrotated parent at x = 10 with scale 2 gets local x = 2.
        Vector3 local = b->m_Position - p.position;
        Quaternion rot = b->m_Rotation;
        if (!IsIdentity(p.rotation)) {
            local = p.inverse * local;
            rot = p.inverse * rot;
        }
        if (p.scale != Vector3::one()) {
            // An axis scaled to 0 has no inverse; its local coordinate becomes 0 instead of
            // infinity.
            const auto safeDiv = [](float a, float s) { return s == 0 ? 0.0f : a / s; };
            local = {safeDiv(local.x, p.scale.x), safeDiv(local.y, p.scale.y), safeDiv(local.z, p.scale.z)};
        }
        t->SetLocalPosition(local);
        t->SetLocalRotation(rot);
    }
    // Read back from the Transform rather than taken from the values passed in. The next step
    // compares exactly, and any rounding on the way would look like a move from outside and wake
    // the body.
    b->m_SyncedLocalPosition = t->localPosition();
    b->m_SyncedLocalRotation = t->localRotation();
    b->m_PoseDirty = false;
}

// Candidate sphere pairs for the whole step, from one sweep along x: every body's box reaches
// its radius plus the contact offset plus the distance the fastest body can travel in the
// step, so a pair that could touch at the start or come together during the step is listed.
void PhysicsWorld::SweepCandidates() {
    // The order survives from step to step, which keeps the sort below short. It starts again in
    // slot order when bodies or colliders come, go or change.
    if (m_OrderDirty) {
        m_Order.clear();
        for (size_t i = 0; i < m_Bodies.size(); ++i)
            if (m_Bodies[i]->m_Sphere && m_Bodies[i]->m_Sphere->enabled())
                m_Order.push_back(static_cast<int>(i));
        m_OrderDirty = false;
    }
    float fastest2 = 0;
    for (const Rigidbody* b : m_Bodies)
        if (!b->m_Sleeping && !b->m_IsKinematic) fastest2 = std::max(fastest2, b->m_Velocity.SqrMagnitude());
    const float margin = m_Settings.contactOffset + std::sqrt(fastest2) * m_Dt;
    const size_t count = m_Order.size();
    m_OrderKey.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const BodySphere& s = m_Spheres[static_cast<size_t>(m_Order[k])];
        m_OrderKey[k] = s.c.x - s.r;
    }
    // Insertion sort: the order changes little from one step to the next.
    for (size_t k = 1; k < count; ++k) {
        const int idx = m_Order[k];
        const float key = m_OrderKey[k];
        size_t j = k;
        while (j > 0 && m_OrderKey[j - 1] > key) {
            m_Order[j] = m_Order[j - 1];
            m_OrderKey[j] = m_OrderKey[j - 1];
            --j;
        }
        m_Order[j] = idx;
        m_OrderKey[j] = key;
    }
    m_Candidates.clear();
    // Both balls of a pair may move, so the margin counts twice. An offset of 0.01, a top speed of
    // 20 and a dt of 0.02 give a margin of 0.41 and a reach of 0.82.
    const float reach = 2 * margin;
    for (size_t k = 0; k < count; ++k) {
        const int i = m_Order[k];
        const BodySphere& si = m_Spheres[static_cast<size_t>(i)];
        const bool awakeI = !m_Bodies[static_cast<size_t>(i)]->m_Sleeping;
        const float maxX = si.c.x + si.r + reach;
        // Keys are left edges in ascending order, so after the first one beyond this ball's right
        // edge plus reach no later ball can be near.
        for (size_t l = k + 1; l < count && m_OrderKey[l] <= maxX; ++l) {
            const int j = m_Order[l];
            if (!awakeI && m_Bodies[static_cast<size_t>(j)]->m_Sleeping) continue;
            const BodySphere& sj = m_Spheres[static_cast<size_t>(j)];
            const float r = si.r + sj.r + reach;
            // A coarse box test on the other two axes; the true distance is measured by the users
            // of the list.
            if (std::fabs(si.c.z - sj.c.z) > r || std::fabs(si.c.y - sj.c.y) > r) continue;
            m_Candidates.emplace_back(i, j);
        }
    }
}

void PhysicsWorld::DetectContacts() {
    m_PairContacts.clear();
    m_Solver.clear();
    m_Flat.clear();
    m_FlatOf.resize(m_Bodies.size());
    m_Pairs.clear();
    const float off = m_Settings.contactOffset;
    const float bounce = m_Settings.bounceThreshold;

    // A contact begins when two surfaces within the offset move towards each other or overlap
    // (by more than kOverlap); once begun it lasts while they stay within the offset. Surfaces
    // that merely lie close (racked balls, a ball at rest against a cushion) are no contact,
    // so they are reported when they first press on each other.
    const auto begins = [&](Collider* c1, Collider* c2, const geom::ContactOut* pts, int count) {
        const Rigidbody* b1 = c1->m_Body;
        const Rigidbody* b2 = c2->m_Body;
        const Vector3 rel = (b1 ? b1->m_Velocity : Vector3{}) - (b2 ? b2->m_Velocity : Vector3{});
        for (int k = 0; k < count; ++k)
            if (pts[k].separation < -kOverlap || Vector3::Dot(rel, pts[k].normal) < 0) return true;
        if ((b1 && b1->m_Moved) || (b2 && b2->m_Moved)) return false; // put there: no contact carried
        const std::uint64_t key = PairKey(c1->m_Id, c2->m_Id);
        const auto it = std::lower_bound(m_PrevPairs.begin(), m_PrevPairs.end(), key,
                                         [](const Pair& p, std::uint64_t k) { return p.key < k; });
        return it != m_PrevPairs.end() && it->key == key && it->a;
    };
    const Vector3 gStep = m_Settings.gravity * m_Dt;
    const auto addPair = [&](Collider* c1, Collider* c2, const geom::ContactOut* pts, int count,
                             bool normalsTowardsC1) {
        // Side a is the collider added first.
        const bool firstIsA = c1->m_Id < c2->m_Id;
        Collider* ca = firstIsA ? c1 : c2;
        Collider* cb = firstIsA ? c2 : c1;
        const bool flip = normalsTowardsC1 != firstIsA;
        Rigidbody* ba = ca->m_Body;
        Rigidbody* bb = cb->m_Body;
        const Vector3 va = ba ? ba->m_Velocity : Vector3{};
        const Vector3 vb = bb ? bb->m_Velocity : Vector3{};
        const auto inv = [](const Rigidbody* b) {
            return (!b || b->m_Sleeping || FrozenInPlace(b)) ? 0.0f : b->inverseMass();
        };
        const float e =
            PhysicsMaterial::CombinedBounciness(ca->sharedMaterial().get(), cb->sharedMaterial().get());
        PairContact pc{ca,
                       cb,
                       ba ? ba->m_Index : -1,
                       bb ? bb->m_Index : -1,
                       static_cast<int>(m_Solver.size()),
                       count,
                       va - vb,
                       0,
                       pts[0].separation};
        const int pairIndex = static_cast<int>(m_PairContacts.size());
        // Against the table, the one step of gravity the body has just taken is no approach of
        // its own: a body resting on a surface does not bounce whatever the step.
        const Rigidbody* alone = ba && !bb ? ba : (bb && !ba ? bb : nullptr);
        const bool gravityOn = alone && alone->m_UseGravity;
        for (int k = 0; k < count; ++k) {
            const Vector3 nrm = flip ? -pts[k].normal : pts[k].normal;
            if (pts[k].separation < pc.separation) pc.separation = pts[k].separation;
            const float vn = Vector3::Dot(va - vb, nrm);
            const float threshold = gravityOn ? bounce + Abs(Vector3::Dot(gStep, nrm)) : bounce;
            const float target = vn < -threshold ? -e * vn : 0.0f;
            m_Solver.push_back({pc.bodyA, pc.bodyB, pairIndex, nrm, pts[k].point, inv(ba), inv(bb), target, 0,
                                pts[k].separation});
        }
        m_PairContacts.push_back(pc);
        m_Pairs.push_back({PairKey(ca->m_Id, cb->m_Id), ca, cb, pairIndex});
    };

    // Balls against balls. A sleeping ball that an awake one presses on wakes first.
    SweepCandidates();
    bool woke = false;
    for (const auto& [i, j] : m_Candidates) {
        Rigidbody* bi = m_Bodies[static_cast<size_t>(i)];
        Rigidbody* bj = m_Bodies[static_cast<size_t>(j)];
        if (bi->m_Sleeping == bj->m_Sleeping) continue;
        const BodySphere& si = m_Spheres[static_cast<size_t>(i)];
        const BodySphere& sj = m_Spheres[static_cast<size_t>(j)];
        geom::ContactOut pt[1];
        if (geom::SphereSphereContact(si.c, si.r, sj.c, sj.r, off, pt[0]) == 0) continue;
        const float vn = Vector3::Dot(bi->m_Velocity - bj->m_Velocity, pt[0].normal);
        if (vn < 0) {
            (bi->m_Sleeping ? bi : bj)->WakeUp();
            woke = true;
        }
    }
    // A woken body may move this step: its pairs with sleeping neighbours (a racked ball's)
    // must be candidates too.
    if (woke) SweepCandidates();
    m_CandidateInContact.assign(m_Candidates.size(), 0);
    for (size_t k = 0; k < m_Candidates.size(); ++k) {
        const auto [i, j] = m_Candidates[k];
        Rigidbody* bi = m_Bodies[static_cast<size_t>(i)];
        Rigidbody* bj = m_Bodies[static_cast<size_t>(j)];
        if (bi->m_Sleeping && bj->m_Sleeping) continue;
        const BodySphere& si = m_Spheres[static_cast<size_t>(i)];
        const BodySphere& sj = m_Spheres[static_cast<size_t>(j)];
        geom::ContactOut pt[1];
        if (geom::SphereSphereContact(si.c, si.r, sj.c, sj.r, off, pt[0]) == 0) continue;
        if (!begins(si.sphere, sj.sphere, pt, 1)) continue;
        addPair(si.sphere, sj.sphere, pt, 1, true);
        m_CandidateInContact[k] = 1;
    }

    // Balls against the table.
    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        const Rigidbody* b = m_Bodies[i];
        m_StaticPairsBegin[i] = m_StaticPairsEnd[i] = static_cast<int>(m_PairContacts.size());
        const BodySphere& s = m_Spheres[i];
        if (!s.sphere || b->m_Sleeping) continue;
        const float e = s.r + off;
        const geom::Aabb box{{s.c.x - e, s.c.y - e, s.c.z - e}, {s.c.x + e, s.c.y + e, s.c.z + e}};
        m_FlatOf[i] = nullptr;
        // Geometry farther than the contact offset has no contact.
        const bool near = !ClearOfGeometry(i, s.c, e);
        ForStaticsNear(
            box,
            [&](int si) {
                const Static& st = m_Statics[static_cast<size_t>(si)];
                geom::ContactOut pt[2];
                const int count = geom::SphereContacts(s.c, s.r, st.shape, off, pt);
                if (count == 0) return;
                if (st.shape.type == Collider::Shape::Plane && pt[0].normal == Vector3::up() &&
                    !m_FlatOf[i]) {
                    const float restitution = PhysicsMaterial::CombinedBounciness(
                        s.sphere->sharedMaterial().get(), st.collider->sharedMaterial().get());
                    m_Pairs.push_back({PairKey(s.sphere->m_Id, st.collider->m_Id),
                                       s.sphere->m_Id < st.collider->m_Id ? s.sphere : st.collider,
                                       s.sphere->m_Id < st.collider->m_Id ? st.collider : s.sphere,
                                       -2 - static_cast<int>(m_Flat.size())});
                    m_Flat.push_back({static_cast<int>(i), st.collider, st.shape.y, pt[0].separation,
                                      restitution, 0, b->m_Velocity});
                    m_FlatOf[i] = st.collider;
                    return;
                }
                // A bed holds the ball up wherever it touches (the rim of a hole too): always a contact.
                if (st.shape.type != Collider::Shape::Plane && !begins(s.sphere, st.collider, pt, count))
                    return;
                addPair(s.sphere, st.collider, pt, count, true);
            },
            near);
        m_StaticPairsEnd[i] = static_cast<int>(m_PairContacts.size());
    }

    // Pairs with no awake side keep their contact as it was.
    for (const Pair& p : m_PrevPairs)
        if (p.a && !Awake(p.a) && !Awake(p.b)) m_Pairs.push_back({p.key, p.a, p.b, -1});
    // Mostly in order already (the same pairs, found in the same order, step after step).
    for (size_t k = 1; k < m_Pairs.size(); ++k) {
        const Pair p = m_Pairs[k];
        size_t j = k;
        while (j > 0 && p.key < m_Pairs[j - 1].key) {
            m_Pairs[j] = m_Pairs[j - 1];
            --j;
        }
        m_Pairs[j] = p;
    }
}

void PhysicsWorld::SolveVelocities() {
    // Balls on a bed: it stops them going down, bouncing only from a real fall.
    for (Flat& f : m_Flat) {
        Rigidbody* b = m_Bodies[static_cast<size_t>(f.body)];
        if (b->m_Sleeping || FrozenInPlace(b) || b->m_IsKinematic) continue;
        const float vy = b->m_Velocity.y;
        if (vy >= 0) continue;
        // This step's gravity is not a fall: only a body that was already coming down bounces.
        const float threshold =
            m_Settings.bounceThreshold + (b->m_UseGravity ? Abs(m_Settings.gravity.y) * m_Dt : 0.0f);
        const float target = vy < -threshold ? -f.restitution * vy : 0.0f;
        if (HasFlag(b->m_Constraints, RigidbodyConstraints::FreezePositionY)) continue;
        b->m_Velocity.y = target;
        f.impulse = (target - vy) * b->m_Mass;
    }
    if (m_Solver.empty()) return;
    const auto velocity = [&](int i) -> Vector3& { return m_Bodies[static_cast<size_t>(i)]->m_Velocity; };
    for (int iter = 0; iter < m_Settings.solverIterations; ++iter) {
        float largest = 0;
        for (Solver& s : m_Solver) {
            const float w = s.invA + s.invB;
            if (w == 0) continue;
            const Vector3 va = s.a >= 0 ? velocity(s.a) : Vector3{};
            const Vector3 vb = s.b >= 0 ? velocity(s.b) : Vector3{};
            const float vn = Vector3::Dot(va - vb, s.n);
            float lambda = (s.target - vn) / w;
            const float total = s.impulse + lambda > 0 ? s.impulse + lambda : 0.0f;
            lambda = total - s.impulse;
            if (lambda == 0) continue;
            s.impulse = total;
            if (s.invA > 0) {
                Rigidbody* b = m_Bodies[static_cast<size_t>(s.a)];
                b->m_Velocity = MaskPosition(va + s.n * (lambda * s.invA), b->m_Constraints);
            }
            if (s.invB > 0) {
                Rigidbody* b = m_Bodies[static_cast<size_t>(s.b)];
                b->m_Velocity = MaskPosition(vb - s.n * (lambda * s.invB), b->m_Constraints);
            }
            const float mag = lambda < 0 ? -lambda : lambda;
            if (mag > largest) largest = mag;
        }
        if (largest < 1e-7f) break;
    }
    for (const Solver& s : m_Solver)
        m_PairContacts[static_cast<size_t>(s.pair)].impulse += s.impulse;
}

void PhysicsWorld::AdvancePositions(float dt) {
    const size_t n = m_Bodies.size();
    const float off = m_Settings.contactOffset;
    const float stop = StopGap(off);
    for (size_t i = 0; i < n; ++i)
        m_Advance[i] = 1;

    // Balls against balls. Each body moves the fraction m_Advance of its step's displacement.
    // A pair in contact is left to the response (and to the separation of overlaps after the
    // move) while both sides move alike; any other pair must not come closer than `stop` between their
    // surfaces, nor closer at all when it already is (racked neighbours that the response set moving this
    // step: they are in contact, and reported, at the next). The first pass takes the whole
    // relative displacement; bodies held back by one pair can then run into another, so
    // passes over the pairs with their actual fractions follow, each cutting both fractions
    // of a pair back to where it would meet, until none meets (the fractions only shrink;
    // after a few passes a pair that still meets stops).
    const auto meets = [&](size_t k, float fi, float fj, float& at) {
        // A contact moves as the response left it, unless one side is held back: then it may
        // close up to touching, no further.
        const bool contact = m_CandidateInContact[k];
        if (contact && fi == fj) return false;
        const auto [i, j] = m_Candidates[k];
        const Rigidbody* bi = m_Bodies[static_cast<size_t>(i)];
        const Rigidbody* bj = m_Bodies[static_cast<size_t>(j)];
        const bool mi = !bi->m_Sleeping && !bi->m_IsKinematic, mj = !bj->m_Sleeping && !bj->m_IsKinematic;
        const BodySphere& si = m_Spheres[static_cast<size_t>(i)];
        const BodySphere& sj = m_Spheres[static_cast<size_t>(j)];
        const Vector3 p = si.c - sj.c;
        const Vector3 delta =
            (mi ? bi->m_Velocity * (dt * fi) : Vector3{}) - (mj ? bj->m_Velocity * (dt * fj) : Vector3{});
        const float b = Vector3::Dot(p, delta);
        if (b >= 0) return false; // not closing
        const float R = si.r + sj.r + (contact ? 0.0f : stop);
        const float c = p.SqrMagnitude() - R * R;
        if (c <= 0) {
            at = 0; // closer than the gap already, and closing
            return true;
        }
        const float a = delta.SqrMagnitude();
        const float disc = b * b - a * c;
        if (disc < 0) return false;
        const float t = (-b - std::sqrt(disc)) / a;
        if (t >= 1) return false;
        at = t > 0 ? t : 0.0f;
        return true;
    };
    const auto moving = [&](int i) {
        const Rigidbody* b = m_Bodies[static_cast<size_t>(i)];
        return !b->m_Sleeping && !b->m_IsKinematic;
    };
    for (size_t k = 0; k < m_Candidates.size(); ++k) {
        const auto [i, j] = m_Candidates[k];
        float t;
        if (!meets(k, 1, 1, t)) continue;
        if (moving(i) && t < m_Advance[static_cast<size_t>(i)]) m_Advance[static_cast<size_t>(i)] = t;
        if (moving(j) && t < m_Advance[static_cast<size_t>(j)]) m_Advance[static_cast<size_t>(j)] = t;
    }
    // Balls against the table.
    for (size_t i = 0; i < n; ++i) {
        Rigidbody* b = m_Bodies[i];
        const BodySphere& s = m_Spheres[i];
        if (!s.sphere || b->m_Sleeping || b->m_IsKinematic) continue;
        const Vector3 disp = b->m_Velocity * dt;
        const float len = disp.Magnitude();
        if (len <= 1e-9f) continue;
        const Vector3 dir = disp / len;
        const Vector3 end = s.c + disp;
        const float e = s.r + off;
        const geom::Aabb box{
            {std::min(s.c.x, end.x) - e, std::min(s.c.y, end.y) - e, std::min(s.c.z, end.z) - e},
            {std::max(s.c.x, end.x) + e, std::max(s.c.y, end.y) + e, std::max(s.c.z, end.z) + e}};
        const int begin = m_StaticPairsBegin[i], finish = m_StaticPairsEnd[i];
        // Geometry out of the step's reach cannot stop the ball.
        const bool near = !ClearOfGeometry(i, s.c, len + s.r + stop);
        ForStaticsNear(
            box,
            [&](int si) {
                const Static& st = m_Statics[static_cast<size_t>(si)];
                if (m_FlatOf[i] == st.collider) return; // resting on it
                for (int k = begin; k < finish; ++k) {
                    const PairContact& pc = m_PairContacts[static_cast<size_t>(k)];
                    if (pc.ca == st.collider || pc.cb == st.collider) return; // touching already
                }
                if (geom::DistanceBound(s.c, st.shape) > len + s.r + stop) return;
                float t;
                Vector3 nrm;
                if (geom::Cast(s.c, dir, len, s.r + stop, st.shape, t, nrm) != geom::CastResult::Hit) return;
                const float f = t / len;
                if (f < m_Advance[i]) m_Advance[i] = f;
            },
            near);
    }

    // Then the pairs again, with every body's fraction as it now stands.
    for (int pass = 0;; ++pass) {
        bool changed = false;
        for (size_t k = 0; k < m_Candidates.size(); ++k) {
            const auto [i, j] = m_Candidates[k];
            float& fi = m_Advance[static_cast<size_t>(i)];
            float& fj = m_Advance[static_cast<size_t>(j)];
            float t;
            if (!meets(k, fi, fj, t)) continue;
            const float cut = pass < 7 ? t : 0.0f;
            fi *= cut;
            fj *= cut;
            changed = true;
        }
        if (!changed) break;
    }

    for (size_t i = 0; i < n; ++i) {
        Rigidbody* b = m_Bodies[i];
        if (b->m_Sleeping || b->m_IsKinematic) continue;
        const float f = m_Advance[i];
        if (!IsZero(b->m_Velocity)) b->m_Position = b->m_Position + b->m_Velocity * (dt * f);
        const Vector3 w = b->m_AngularVelocity;
        if (!IsZero(w)) {
            // q' = q + dt/2 (0, w) q
            const Quaternion& q = b->m_Rotation;
            const Quaternion spin = Quaternion{w.x, w.y, w.z, 0} * q;
            const float h = 0.5f * dt * f;
            b->m_Rotation = Quaternion{q.x + spin.x * h, q.y + spin.y * h, q.z + spin.z * h, q.w + spin.w * h}
                                .Normalized();
            b->m_PoseDirty = true;
        }
    }
}

void PhysicsWorld::SeparateOverlaps() {
    for (const Flat& f : m_Flat) {
        Rigidbody* b = m_Bodies[static_cast<size_t>(f.body)];
        if (b->m_Sleeping || FrozenInPlace(b) || b->m_IsKinematic ||
            HasFlag(b->m_Constraints, RigidbodyConstraints::FreezePositionY))
            continue;
        const float sep = f.separation + (b->m_Position.y - m_StartPosition[static_cast<size_t>(f.body)].y);
        if (sep < -1e-6f) b->m_Position.y -= sep;
    }
    const auto moved = [&](int i) {
        return i >= 0 ? m_Bodies[static_cast<size_t>(i)]->m_Position - m_StartPosition[static_cast<size_t>(i)]
                      : Vector3{};
    };
    const auto inv = [](const Rigidbody* b) {
        return (b->m_Sleeping || b->m_IsKinematic || FrozenInPlace(b)) ? 0.0f : b->inverseMass();
    };
    // The contacts, then the other ball pairs: pushing one pair apart must not push a ball
    // into a neighbour it was not in contact with.
    for (int iter = 0; iter < 4; ++iter) {
        bool any = false;
        for (const Solver& s : m_Solver) {
            const float w = s.invA + s.invB;
            if (w == 0) continue;
            const float sep = s.separation + Vector3::Dot(moved(s.a) - moved(s.b), s.n);
            if (sep >= -1e-6f) continue;
            const float push = -sep / w;
            if (s.invA > 0) {
                Rigidbody* b = m_Bodies[static_cast<size_t>(s.a)];
                b->m_Position = b->m_Position + MaskPosition(s.n * (push * s.invA), b->m_Constraints);
            }
            if (s.invB > 0) {
                Rigidbody* b = m_Bodies[static_cast<size_t>(s.b)];
                b->m_Position = b->m_Position - MaskPosition(s.n * (push * s.invB), b->m_Constraints);
            }
            any = true;
        }
        for (size_t k = 0; k < m_Candidates.size(); ++k) {
            if (m_CandidateInContact[k]) continue;
            const auto [i, j] = m_Candidates[k];
            Rigidbody* bi = m_Bodies[static_cast<size_t>(i)];
            Rigidbody* bj = m_Bodies[static_cast<size_t>(j)];
            const float wi = inv(bi), wj = inv(bj);
            if (wi + wj == 0) continue;
            const BodySphere& si = m_Spheres[static_cast<size_t>(i)];
            const BodySphere& sj = m_Spheres[static_cast<size_t>(j)];
            const Vector3 d = (si.c + moved(i)) - (sj.c + moved(j));
            const float reach = si.r + sj.r;
            const float d2 = d.SqrMagnitude();
            if (d2 >= reach * reach || d2 == 0) continue;
            const float dist = std::sqrt(d2);
            const float push = (reach - dist) / (wi + wj);
            const Vector3 n = d / dist;
            if (wi > 0) bi->m_Position = bi->m_Position + MaskPosition(n * (push * wi), bi->m_Constraints);
            if (wj > 0) bj->m_Position = bj->m_Position - MaskPosition(n * (push * wj), bj->m_Constraints);
            any = true;
        }
        if (!any) break;
    }
}

// --- reports ---

namespace {

void Send(GameObject* go, const Collision& c) {
    if (!go->activeInHierarchy()) return;
    const auto& comps = go->components();
    // Goes by index and rereads the size, so a handler that adds a component to the object does
    // not break the loop. The checks are made just before each call, as an earlier handler may
    // have disabled or destroyed a later behaviour.
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (b && !b->destroyRequested() && b->isActiveAndEnabled()) b->OnCollisionEnter(c);
    }
}

} // namespace

// Reports the pairs that m_PrevPairs lacks. Both lists ascend by key, so j only moves forward and
// one walk is enough. Handlers run in between and may remove colliders, which empties entries but
// moves none.
void PhysicsWorld::DeliverReports() {
    size_t j = 0;
    for (size_t i = 0; i < m_Pairs.size(); ++i) {
        const Pair p = m_Pairs[i];
        while (j < m_PrevPairs.size() && m_PrevPairs[j].key < p.key)
            ++j;
        const bool existed = j < m_PrevPairs.size() && m_PrevPairs[j].key == p.key && m_PrevPairs[j].a;
        if (existed || p.contact == -1 || !p.a) continue;
        PairContact pc;
        Vector3 impulse;
        m_Points.clear();
        if (p.contact <= -2) {
            // A ball coming to rest on a bed: one point under its centre.
            const Flat& f = m_Flat[static_cast<size_t>(-2 - p.contact)];
            const Rigidbody* b = m_Bodies[static_cast<size_t>(f.body)];
            const bool ballIsA = p.a != f.bed;
            pc.ca = p.a;
            pc.cb = p.b;
            // Relative velocity is side a minus side b, and the plane stands still: the ball's own
            // velocity from before the bounce if it is a, the opposite if it is b.
            pc.relativeVelocity = ballIsA ? f.velocity : -f.velocity;
            impulse = Vector3{0, ballIsA ? f.impulse : -f.impulse, 0};
            // The centre at the start of the step, where f.separation was measured, not where the
            // ball is by now.
            const Vector3 c = m_Spheres[static_cast<size_t>(f.body)].c;
            (void)b;
            m_Points.push_back(
                {{c.x, f.y, c.z}, ballIsA ? Vector3::up() : Vector3::down(), f.separation, pc.ca, pc.cb});
        } else {
            pc = m_PairContacts[static_cast<size_t>(p.contact)];
            if (!pc.ca || !pc.cb) continue;
            for (int k = 0; k < pc.pointCount; ++k) {
                const Solver& sv = m_Solver[static_cast<size_t>(pc.firstPoint + k)];
                // Adds up as a vector towards side a: a wall point with normal x and impulse 3 and
                // a floor point with normal y and impulse 4 give (3, 4, 0).
                impulse += sv.n * sv.impulse;
                m_Points.push_back({sv.point, sv.n, sv.separation, pc.ca, pc.cb});
            }
        }
        // Counts new contacts, not calls: a pair adds one although both sides are told.
        ++m_Reports;
        Collider* ca = pc.ca;
        Collider* cb = pc.cb;
        GameObject* ga = ca->gameObject();
        GameObject* gb = cb->gameObject();
        Collision forA{cb,
                       cb->m_Body,
                       gb,
                       gb->transform(),
                       pc.relativeVelocity,
                       impulse,
                       std::span<const ContactPoint>(m_Points.data(), m_Points.size())};
        Send(ga, forA);
        // The first report's handlers may have taken either side out of the world.
        if (ca->m_World != this || cb->m_World != this) continue;
        // Side b needs its own points, with the normals turned towards it and the two colliders
        // exchanged.
        m_Flipped.clear();
        for (const ContactPoint& cp : m_Points)
            m_Flipped.push_back({cp.point, -cp.normal, cp.separation, cb, ca});
        Collision forB{ca,
                       ca->m_Body,
                       ga,
                       ga->transform(),
                       -pc.relativeVelocity,
                       -impulse,
                       std::span<const ContactPoint>(m_Flipped.data(), m_Flipped.size())};
        Send(gb, forB);
    }
}

// --- queries ---

void PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask,
                              std::vector<RaycastHit>& hits) const {
    // A ray is a sphere cast of radius 0, so both kinds share one path.
    CastAll(origin, 0, direction, maxDistance, layerMask, hits);
}

void PhysicsWorld::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                 unsigned layerMask, std::vector<RaycastHit>& hits) const {
    CastAll(origin, radius < 0 ? 0 : radius, direction, maxDistance, layerMask, hits);
}

void PhysicsWorld::CastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                           unsigned layerMask, std::vector<RaycastHit>& hits) const {
    hits.clear();
    // With unit length, distances come out in world units whatever the length of the caller's
    // direction. A direction too short to normalize finds nothing, and neither does a negative or
    // NaN maxDistance.
    const Vector3 d = direction.Normalized();
    if (IsZero(d) || !(maxDistance >= 0)) return;
    if (m_GridDirty) RefreshStatics();
    for (size_t i = 0; i < m_Colliders.size(); ++i) {
        Collider* c = m_Colliders[i];
        if (!c || !c->enabled()) continue;
        const int layer = c->layer();
        // Layer n is bit n of the mask: layer 3 needs the bit of value 8. A layer outside 0 to 31
        // has no bit and is never hit.
        if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
        geom::WorldShape shape;
        if (c->m_Body) {
            if (c->m_Body->m_Sphere != c) continue;
            shape = BodySphereShape(c->m_Body);
        } else {
            const int si = m_StaticOfCollider[i];
            if (si < 0) continue;
            shape = m_Statics[static_cast<size_t>(si)].shape;
        }
        float t = 0;
        Vector3 nrm;
        const geom::CastResult r = geom::Cast(origin, d, maxDistance, radius, shape, t, nrm);
        if (r == geom::CastResult::Miss) continue;
        RaycastHit h;
        h.collider = c;
        h.rigidbody = c->m_Body;
        h.transform = c->transform();
        // The cast starts inside the shape, so there is no touching point: point stays zero and
        // the normal faces back along the cast.
        if (r == geom::CastResult::Overlap) {
            h.distance = 0;
            h.point = {};
            h.normal = -d;
        } else {
            h.distance = t;
            h.normal = nrm;
            // origin + d * t is the centre of the sphere at the hit, and one radius against the
            // normal lies the surface. Radius 1 cast down from y = 5 onto y = 0: t = 4, centre at
            // y = 1, point at y = 0.
            h.point = origin + d * t - nrm * radius;
        }
        hits.push_back(h);
    }
    // Stable, so hits at equal distance stay in the order the colliders were registered and the
    // same query gives the same list.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

void PhysicsWorld::TableShapes(std::vector<TableShape>& out) const {
    if (m_GridDirty) RefreshStatics();
    out.clear();
    out.reserve(m_Statics.size());
    for (const Static& st : m_Statics) {
        out.push_back({st.collider, st.collider->m_Id, st.shape, st.holes});
        TableShape& t = out.back();
        t.shape.holes = t.holes.data();
    }
}

int PhysicsWorld::BodySlot(const Rigidbody& b) const {
    return b.m_World == this ? b.m_Index : -1;
}

float PhysicsWorld::SphereRadius(const Rigidbody& b) const {
    if (b.m_World != this || !b.m_Sphere || !b.m_Sphere->enabled()) return 0;
    return b.m_Sphere->m_ScaledRadius;
}

void PhysicsWorld::ContactKeys(std::vector<std::uint64_t>& out) const {
    out.clear();
    for (const Pair& p : m_PrevPairs)
        if (p.a) out.push_back(p.key);
}

void PhysicsWorld::ReplaceContacts(const std::vector<std::uint64_t>& keys) {
    m_PrevPairs.clear();
    for (const std::uint64_t key : keys) {
        Collider* a = nullptr;
        Collider* b = nullptr;
        for (Collider* c : m_Colliders)
            if (c) {
                if (c->m_Id == static_cast<std::uint32_t>(key >> 32)) a = c;
                if (c->m_Id == static_cast<std::uint32_t>(key & 0xffffffffu)) b = c;
            }
        if (a && b) m_PrevPairs.push_back({key, a, b, -1});
    }
    std::sort(m_PrevPairs.begin(), m_PrevPairs.end());
}

PhysicsWorld::BodyState PhysicsWorld::GetBodyState(const Rigidbody& b) const {
    return {b.m_Position,      b.m_Rotation, b.m_Velocity, b.m_AngularVelocity,
            b.m_LowEnergyTime, b.m_Sleeping, b.m_Moved};
}

void PhysicsWorld::SetBodyState(Rigidbody& b, const BodyState& s) {
    const bool pose = s.position != b.m_Position || s.rotation != b.m_Rotation;
    b.m_Position = s.position;
    b.m_Rotation = s.rotation;
    b.m_Velocity = s.velocity;
    b.m_AngularVelocity = s.angularVelocity;
    b.m_LowEnergyTime = s.lowEnergyTime;
    b.m_Sleeping = s.sleeping;
    b.m_Moved = s.moved;
    if (pose && b.m_World == this && b.gameObject()) {
        m_Parents.clear(); // read afresh: this is no step of a frame
        m_ParentsFrame = -1;
        WritePose(&b);
    }
}

size_t PhysicsWorld::MemoryBytes() const {
    size_t bytes = sizeof(*this);
    const auto add = [&](const auto& v) { bytes += v.capacity() * sizeof(v[0]); };
    add(m_Bodies);
    add(m_Colliders);
    add(m_Statics);
    for (const Static& st : m_Statics)
        add(st.holes);
    add(m_StaticOfCollider);
    add(m_CellStart);
    add(m_CellItems);
    add(m_Planes);
    add(m_StaticStamp);
    add(m_Parents);
    add(m_Spheres);
    add(m_Order);
    add(m_OrderKey);
    add(m_Solver);
    add(m_PairContacts);
    add(m_Points);
    add(m_Flipped);
    add(m_Pairs);
    add(m_Flat);
    add(m_FlatOf);
    add(m_PrevPairs);
    add(m_Candidates);
    add(m_CandidateInContact);
    add(m_StaticPairsBegin);
    add(m_StaticPairsEnd);
    add(m_StartPosition);
    add(m_Advance);
    add(m_Clearance);
    add(m_ClearanceAt);
    add(m_CastScratch);
    return bytes;
}

} // namespace eng
