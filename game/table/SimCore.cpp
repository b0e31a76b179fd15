#include "game/table/SimCore.h"

#include "engine/core/GameObject.h"
#include "engine/math/DMath.h"
#include "engine/math/Heading.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/util/DS_Tools.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <span>

using namespace eng;

// --- the ball model ---

namespace {
// The spin record's decay over one physics step (U_Ball::SPIN::Update), here so that the model
// step has it inline: every moving ball does this every step.
[[gnu::always_inline]] inline void DecaySpin(U_Ball::SPIN& spin, float dt, const BALL_Values& rec) {
    // Moving a value towards zero by f, stopping at 0 (DS_Tools::ZeroFloat).
    const auto toZero = [](float& v, float f) {
        if (v > 0)
            v = v - f < 0 ? 0 : v - f;
        else if (v < 0)
            v = v + f > 0 ? 0 : v + f;
    };
    if (spin.m_SpinRollPower != 0)
        toZero(spin.m_SpinRollPower,
               (spin.m_SpinRollPower > 0 ? rec.m_RollTopFriction : rec.m_RollBottomFriction) * dt);
    if (spin.m_CRoll != 0) toZero(spin.m_CRoll, rec.m_CRollFriction * dt);
    if (spin.m_SpinSidePower != 0) toZero(spin.m_SpinSidePower, rec.m_SpinFriction * dt);
}
} // namespace

void U_Ball::SPIN::Update(float DeltaTime, const BALL_Values& rec) {
    DecaySpin(*this, DeltaTime, rec);
}

namespace ballmodel {

// The model step itself, inline in the core's step: called through a reference from another
// function, the velocity would go through memory written in parts and read back whole.
[[gnu::always_inline]] inline void StepInline(U_Ball::SPIN& spin, Vector3& vel, float dt,
                                              const BALL_Values& rec) {
    DecaySpin(spin, dt, rec);
    vel = vel - vel * rec.m_VelFriction * dt;
    // The speed's root is taken only where it is used (a slow ball) or could decide a test.
    const float s2 = vel.SqrMagnitude();
    if (s2 > 0 && dmath::SqrtAtMost(s2, rec.m_VelLast)) {
        const float s = std::sqrt(s2);
        vel = vel - vel * rec.m_VelFrictionLast * ((rec.m_VelLast - s) / rec.m_VelLast) * dt;
    }
    // With no roll (or no cut roll) left these add nothing, so they are skipped.
    if (spin.m_SpinRollPower != 0) {
        const Vector3 c = vel + spin.m_SpinRoll * spin.m_SpinRollPower * dt;
        if (dmath::SqrtBelow(c.SqrMagnitude(), 50)) vel = c;
    }
    if (spin.m_CRoll != 0) vel = vel + spin.m_CDir * spin.m_CRoll * dt;
    if (vel.SqrMagnitude() > rec.m_MaxShotPower * rec.m_MaxShotPower)
        vel = vel.Normalized() * rec.m_MaxShotPower;
}

void Step(U_Ball::SPIN& spin, Vector3& vel, float dt, const BALL_Values& rec) {
    StepInline(spin, vel, dt, rec);
}

void Cushion(U_Ball::SPIN& Spin, Vector3& Vel, Vector3 N, bool pocket, Vector3 at, const BALL_Values& rec) {
    const float I0 = Vector3::Angle(Vel, N);
    std::array<Vector3, 2> split;
    DS_Tools::GetTwoVectors(Vel, N, split, Vel.Magnitude());
    const Vector3 nT = split[0], tT = split[1];
    const bool L = U_Ball8::GetLeftRight(Vel, 0, N);
    const float sigma = Spin.m_SpinSidePower;
    int sense = 0;
    if ((sigma > 0 && L) || (sigma < 0 && !L))
        sense = -1;
    else if ((sigma > 0 && !L) || (sigma < 0 && L))
        sense = 1;
    const Vector3 v = Vel.Normalized();
    const Vector3 R = (tT - nT).Normalized();
    const float I = (I0 - 90) / 90;
    const float kA = I < 0.5f ? 2 * I * 0.01f : 2 * 0.9f * (I - 0.5f) + 0.01f;
    Spin.m_CRoll = 2 * I * rec.m_RollPowerC * tT.Magnitude();
    Spin.m_CDir = tT.Normalized();
    const Vector3 C = Vector3::Cross(N, Vector3::up()).Normalized();
    const bool opposing = sense == -1 && I != 1;
    const float m = std::min(2 * std::fabs(1 - I), 1.0f);
    const float b = 1 + m * (kA - 1);
    const Vector3 D =
        opposing ? C * (rec.m_SpinCushionAngle + m * (rec.m_SpinCushionAngle2 - rec.m_SpinCushionAngle)) *
                       sigma * b
                 : C * rec.m_SpinCushionAngle * sigma;
    const Vector3 W = (R + D + v * rec.m_RollAngle).Normalized();
    Spin.m_SpinRoll = v;
    float S = Vel.Magnitude();
    const float r = S > 0 ? tT.Magnitude() / S : 0.0f;
    const float absSigma = std::fabs(sigma);
    if (!opposing) {
        DS_Tools::ZeroFloat(Spin.m_SpinSidePower, rec.m_SpinCushionFriction);
        if (S < 25) S = S + (S / rec.m_MaxShotPower) * absSigma * rec.m_SpinVelocity;
        S = S - 0.5f * (1 - r) * S * rec.m_VelCushionFriction;
    } else {
        DS_Tools::ZeroFloat(
            Spin.m_SpinSidePower,
            b * (rec.m_SpinCushionFriction + m * (rec.m_SpinCushionFriction2 - rec.m_SpinCushionFriction)) *
                0.5f);
        if (S > 5)
            S = S - b * absSigma * (rec.m_SpinVelocity + m * (rec.m_SpinVelocity2 - rec.m_SpinVelocity));
        S = S - (1 - r) * S *
                    (rec.m_VelCushionFriction + m * (rec.m_VelCushionFriction2 - rec.m_VelCushionFriction));
    }
    if (pocket) S = S * 0.2f;
    Vel = W * S;
    Spin.m_PrevHitPos = at;
    Spin.m_Idx += 1;
}

void Ball(U_Ball::SPIN& Spin, Vector3& Vel, Vector3 at, U_Ball::SPIN& otherSpin, Vector3 Vo, Vector3 otherAt,
          Vector3 normal, float cutFollow, bool ball8, const BALL_Values& rec, Vector3& otherOut) {
    std::array<Vector3, 2> split;
    DS_Tools::GetTwoVectors(Vel, normal, split, Vel.Magnitude());
    const Vector3 nT = split[0], tT = split[1];
    DS_Tools::GetTwoVectors(Vo, normal, split, Vo.Magnitude());
    const Vector3 nO = split[0], tO = split[1];
    const float cf = 0.68f * cutFollow + 0.15f * rec.m_IA_CutFollow;
    const float rv = Spin.m_Idx > 0 ? rec.m_RollVel * 0.5f : rec.m_RollVel;

    Vector3 A = nO + tT; // the normal parts are exchanged
    if (Spin.m_SpinRollPower >= 0) {
        const Vector3 G = A * rec.m_RollVelRF + Vel * rv * cf;
        A = G.Normalized() * (G.Magnitude() + A.Magnitude() - (A * rec.m_RollVelRF).Magnitude());
    }
    Vector3 B = nT + tO;
    if (!ball8 && otherSpin.m_SpinRollPower >= 0) {
        const Vector3 G = B * (rec.m_RollVelRF * rec.m_RollVelRF) + Vo * rv * cf;
        B = G.Normalized() * (G.Magnitude() + B.Magnitude() - (B * rec.m_RollVelRF).Magnitude());
    }
    Spin.m_SpinSidePower -= otherSpin.m_SpinSidePower * rec.m_SpinTrans;
    otherSpin.m_SpinSidePower -= Spin.m_SpinSidePower * rec.m_SpinTrans;
    const float ratio = Vel.Magnitude() / rec.m_MaxShotPower;
    const float k = 1 + 0.2f * (ratio < 1 ? ratio : 1.0f);
    Vel = A * k;
    otherOut = B * k;
    Spin.m_PrevHitPos = at;
    otherSpin.m_PrevHitPos = otherAt;
    Spin.m_Idx += 1;
}

} // namespace ballmodel

// --- the table ---

SimTable SimTable::FromWorld(const PhysicsWorld& physics) {
    SimTable t;
    const PhysicsWorld::Settings& s = physics.settings();
    t.gravity = s.gravity;
    t.contactOffset = s.contactOffset;
    t.bounceThreshold = s.bounceThreshold;
    t.solverIterations = s.solverIterations;
    std::vector<PhysicsWorld::TableShape> shapes;
    physics.TableShapes(shapes);
    for (PhysicsWorld::TableShape& ts : shapes) {
        Static st;
        st.id = ts.id;
        const GameObject* go = ts.collider->gameObject();
        st.tag =
            go->CompareTag("cushion") ? Tag::Cushion : (go->CompareTag("Pocket") ? Tag::Pocket : Tag::Other);
        st.shape = ts.shape;
        st.holes = std::move(ts.holes);
        if (const PhysicsMaterial* m = ts.collider->sharedMaterial().get()) {
            st.hasMaterial = true;
            st.material = *m;
        }
        t.statics.push_back(std::move(st));
    }
    t.Prepare();
    return t;
}

void SimTable::Prepare() {
    for (Static& st : statics) {
        st.shape.holes = st.holes.data();
        st.shape.holeCount = static_cast<int>(st.holes.size());
        geom::ComputeBounds(st.shape);
    }
    // The same grid as the physics world's (PhysicsWorld::BuildGrid).
    cellStart.clear();
    cellItems.clear();
    planes.clear();
    gridW = gridH = 0;
    for (size_t si = 0; si < statics.size(); ++si)
        if (statics[si].shape.type == Collider::Shape::Plane) planes.push_back(static_cast<int>(si));
    if (statics.size() == planes.size()) return;
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (const Static& st : statics) {
        if (st.shape.type == Collider::Shape::Plane) continue;
        minX = std::min(minX, st.shape.bounds.min.x);
        maxX = std::max(maxX, st.shape.bounds.max.x);
        minZ = std::min(minZ, st.shape.bounds.min.z);
        maxZ = std::max(maxZ, st.shape.bounds.max.z);
    }
    float cell = 1.0f;
    while ((maxX - minX) / cell > 255.0f || (maxZ - minZ) / cell > 255.0f)
        cell *= 2.0f;
    gridCell = cell;
    gridMinX = minX;
    gridMinZ = minZ;
    gridW = static_cast<int>((maxX - minX) / cell) + 1;
    gridH = static_cast<int>((maxZ - minZ) / cell) + 1;
    const auto cellRange = [&](const geom::Aabb& b, int& x0, int& x1, int& z0, int& z1) {
        x0 = std::clamp(static_cast<int>((b.min.x - gridMinX) / cell), 0, gridW - 1);
        x1 = std::clamp(static_cast<int>((b.max.x - gridMinX) / cell), 0, gridW - 1);
        z0 = std::clamp(static_cast<int>((b.min.z - gridMinZ) / cell), 0, gridH - 1);
        z1 = std::clamp(static_cast<int>((b.max.z - gridMinZ) / cell), 0, gridH - 1);
    };
    cellStart.assign(static_cast<size_t>(gridW * gridH + 1), 0);
    for (const Static& st : statics) {
        if (st.shape.type == Collider::Shape::Plane) continue;
        int x0, x1, z0, z1;
        cellRange(st.shape.bounds, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                cellStart[static_cast<size_t>(z * gridW + x + 1)]++;
    }
    for (size_t i = 1; i < cellStart.size(); ++i)
        cellStart[i] += cellStart[i - 1];
    cellItems.assign(static_cast<size_t>(cellStart.back()), 0);
    std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
    for (size_t si = 0; si < statics.size(); ++si) {
        if (statics[si].shape.type == Collider::Shape::Plane) continue;
        int x0, x1, z0, z1;
        cellRange(statics[si].shape.bounds, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                cellItems[static_cast<size_t>(fill[static_cast<size_t>(z * gridW + x)]++)] =
                    static_cast<int>(si);
    }
}

// --- the core ---

namespace {

inline float Abs(float v) {
    return v < 0 ? -v : v;
}
// v == 0 in every component (either sign of zero), without a branch per component.
inline bool IsZero(Vector3 v) {
    return ((std::bit_cast<std::uint32_t>(v.x) | std::bit_cast<std::uint32_t>(v.y) |
             std::bit_cast<std::uint32_t>(v.z)) &
            0x7fffffffu) == 0;
}
inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (static_cast<std::uint64_t>(a) << 32) | b : (static_cast<std::uint64_t>(b) << 32) | a;
}
constexpr float kOverlap = 1e-4f;
// Rounding in the clearance's distances is far below this.
constexpr float kClearSafety = 1e-3f;
inline float BoundsDistance(Vector3 c, const geom::Aabb& b) {
    const auto gap = [](float v, float lo, float hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0f); };
    const float dx = gap(c.x, b.min.x, b.max.x), dy = gap(c.y, b.min.y, b.max.y),
                dz = gap(c.z, b.min.z, b.max.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A collider as the core names it: a ball's index, or -1 - k for static k.
inline bool IsBall(int ref) {
    return ref >= 0;
}
inline int StaticOf(int ref) {
    return -1 - ref;
}

} // namespace

struct SimCore::Scratch {
    struct Solver {
        int a, b; // ball indices, -1: the table
        int pair;
        Vector3 n, point;
        float invA, invB, target, impulse, separation;
    };
    struct PairContact {
        int ca, cb; // collider refs
        int bodyA, bodyB;
        int firstPoint, pointCount;
        Vector3 relativeVelocity;
        float impulse;
        float separation;
    };
    struct Pair {
        std::uint64_t key;
        int a, b;    // collider refs, side a first
        int contact; // as in PhysicsWorld
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    struct Flat {
        int body;
        int bed; // static index
        float y, separation, restitution, impulse;
        Vector3 velocity;
    };
    struct Sphere {
        Vector3 c;
        float r;
        bool has;
    };
    struct Point {
        Vector3 point, normal;
        int other; // the collider on the other side
    };

    // The shot.
    const SimTable* table = nullptr;
    const SimStroke* stroke = nullptr;
    SimOutcome* out = nullptr;
    std::vector<SimBall>* balls = nullptr;
    std::vector<int>* slots = nullptr;
    float dt = 0;
    float fullRadius = 0;
    double now = 0; // the clock as events read it

    std::vector<Sphere> spheres; // per ball
    // The balls awake in this step once the sleeping ones touched have been woken, in stepping
    // order: no ball falls asleep before the step's sleep test, and the balls moved back on
    // the table by the last frame are among them (they were woken).
    std::vector<int> awakeSlots; // sized to the balls: the list is its first awakeCount
    size_t awakeCount = 0;
    std::span<const int> Awake() const { return {awakeSlots.data(), awakeCount}; }
    // Per ball: the last frame's work changed nothing (its pocket state, its place), at this
    // position. The work depends on the position and the pocket state alone, so it would
    // change nothing again while the ball stays there.
    std::vector<std::uint8_t> settled;
    std::vector<Vector3> settledAt;
    std::vector<int> order;
    std::vector<float> orderKey;
    bool orderDirty = true;
    // The quiet sweep of the small tables (at most kQuietBalls balls): after a sweep that found
    // no pair, quietSlack is how far beyond that sweep's reach (quietReach) the nearest pair of
    // balls lay on its most distant axis; each step takes off twice the farthest any ball moved
    // on one axis. While what is left exceeds the growth of the reach, no pair can be within
    // it, and the sweep is skipped: it would find nothing. A ball moved by the frame, a radius
    // changed or a ball removed (orderDirty) ends it.
    static constexpr size_t kQuietBalls = 4;
    static constexpr double kQuietSafety = 1e-3; // far above the rounding of the gaps
    bool quietValid = false;
    double quietSlack = 0;
    float quietReach = 0;
    std::vector<std::pair<int, int>> candidates;
    std::vector<std::uint8_t> candidateInContact;
    std::vector<Solver> solver;
    std::vector<PairContact> pairContacts;
    std::vector<Pair> pairs, prevPairs;
    std::vector<Flat> flats;
    std::vector<int> flatOf; // per ball: the bed it rests on this step, or -1
    std::vector<int> staticPairsBegin, staticPairsEnd;
    std::vector<Vector3> startPosition;
    std::vector<float> advance;
    std::vector<float> clearance;
    std::vector<Vector3> clearanceAt;
    // Per ball and plane (ball * planes + p): a lower bound of the distance (x, z) from the
    // ball's centre to the edge of every hole in the plane, measured at holeClearAt; -1 when
    // not measured.
    std::vector<float> holeClearance;
    std::vector<Vector3> holeClearAt;
    // Per ball and plane (ball * planes + p): the restitution of the ball on that bed (the
    // materials do not change during a stroke).
    std::vector<float> bedRestitution;
    // The sleeping pairs carried over in a step, merged into the step's sorted pairs.
    std::vector<Pair> restingPairs;
    // What the last step's pairs (prevPairs) are made of, for a step that finds the same ones:
    // whether each is a ball on a plane, at most one a ball, and that plane per ball (its static
    // index, or -1). A step whose awake balls each lie on the plane they lay on, and that finds
    // nothing else, has the last step's pairs again: it keeps them and has nothing to report.
    bool prevOnPlanesOnly = false;
    std::vector<int> prevPlane;
    bool samePairs = false;        // this step found the last step's pairs
    bool sleepersPutThere = false; // a sleeping ball may still bear the mark of being put there
    void NotePrevPairs();
    bool FoundTheLastStepsPairs() const;
    std::vector<std::uint32_t> staticStamp;
    std::uint32_t stamp = 0;
    std::vector<Point> points, flipped;
    bool needsCompaction = false;

    SimBall& B(int i) { return (*balls)[static_cast<size_t>(i)]; }
    std::uint32_t Id(int ref) const {
        return IsBall(ref) ? (*balls)[static_cast<size_t>(ref)].id
                           : table->statics[static_cast<size_t>(StaticOf(ref))].id;
    }
    const PhysicsMaterial* Material(int ref) const {
        if (IsBall(ref)) {
            const SimBall& b = (*balls)[static_cast<size_t>(ref)];
            return b.hasMaterial ? &b.material : nullptr;
        }
        const SimTable::Static& st = table->statics[static_cast<size_t>(StaticOf(ref))];
        return st.hasMaterial ? &st.material : nullptr;
    }

    // Rigidbody::SetVelocity and WakeUp.
    static void WakeUp(SimBall& b) {
        b.sleeping = false;
        b.lowEnergyTime = 0;
    }
    static void SetBodyVelocity(SimBall& b, Vector3 v) {
        b.velocity = v;
        if (b.sleeping && (v.x != 0 || v.y != 0 || v.z != 0)) WakeUp(b);
    }
    // U_Ball::SetVelocity.
    static void SetVelocity(SimBall& b, Vector3 v) {
        b.vel = v;
        SetBodyVelocity(b, v);
    }
    void SetRadius(SimBall& b, float r) {
        b.radius = r;
        if (b.active) orderDirty = true;
    }

    void Emit(const U_Ball8::Event& e) { out->events.push_back({now, e}); }

    template <class Fn> void ForStaticsNear(const geom::Aabb& box, Fn&& fn, bool grid = true);
    // The grid's part of ForStaticsNear (the statics but the planes), each once.
    template <class Fn> void ForGridNear(const geom::Aabb& box, Fn& fn);
    // Whether the sphere of ball i, centred at c, is more than `reach` from every static but
    // the beds: from the ball's last measured clearance where it suffices, otherwise measured
    // again at c (PhysicsWorld::ClearOfGeometry).
    bool ClearOfGeometry(int i, Vector3 c, float reach) {
        constexpr float kRetry = 0.25f;
        const size_t k = static_cast<size_t>(i);
        const float need = reach + kClearSafety;
        if (clearance[k] >= 0) {
            const float spare = clearance[k] - need;
            const float d2 = (c - clearanceAt[k]).SqrMagnitude();
            if (spare > 0 && d2 < spare * spare) return true;
            // Close to the table: measured again only once the ball has gone some way.
            if (d2 < kRetry * kRetry) return false;
        }
        return Measure(i, c, need);
    }
    bool Measure(int i, Vector3 c, float need);
    // geom::SphereContacts of ball i's sphere (centre c, radius r) with plane p of the table
    // (table->planes[p], a plane with holes): the same result, without looking at the holes
    // while the ball is known to be away from all of them.
    int PlaneContacts(int i, size_t p, Vector3 c, float r, float margin, geom::ContactOut* out);
    // The candidate pairs; fastest2: the square of the fastest awake ball's speed.
    void Sweep(float fastest2);
    float fastest2 = 0; // of the step, as its first loop leaves the velocities
    bool Begins(int c1, int c2, const geom::ContactOut* pts, int count) const;
    void AddPair(int c1, int c2, const geom::ContactOut* pts, int count, bool normalsTowardsC1);
    void Detect();
    void Solve();
    void Advance();
    void Separate();
    void Deliver();
    void Contact(int self, const Point* pts, int count);
    void Reflect(int self, int other, Vector3 normal, Vector3 point, Vector3 thisVelocity,
                 Vector3 otherVelocity);
    bool CollisionStay(int ball, int exclude) const;
    void AddHitInfo(SimBall& b, int value) const {
        if (stroke->recordHits) b.hitInfo.push_back(value);
    }
    void ModelStep();
    void Keyframe();
    void PhysicsStep();
    void FrameWork();
    void Remove(int ball);
    bool Stopped() const;
};

SimCore::SimCore() : m_S(new Scratch) {}
SimCore::~SimCore() {
    delete m_S;
}

size_t SimCore::MemoryBytes() const {
    const Scratch& s = *m_S;
    size_t bytes = sizeof(Scratch);
    const auto add = [&](const auto& v) { bytes += v.capacity() * sizeof(v[0]); };
    add(s.spheres);
    add(s.awakeSlots);
    add(s.settled);
    add(s.settledAt);
    add(s.order);
    add(s.orderKey);
    add(s.candidates);
    add(s.candidateInContact);
    add(s.solver);
    add(s.pairContacts);
    add(s.pairs);
    add(s.prevPairs);
    add(s.flats);
    add(s.flatOf);
    add(s.staticPairsBegin);
    add(s.staticPairsEnd);
    add(s.startPosition);
    add(s.advance);
    add(s.clearance);
    add(s.clearanceAt);
    add(s.holeClearance);
    add(s.holeClearAt);
    add(s.bedRestitution);
    add(s.restingPairs);
    add(s.prevPlane);
    add(s.staticStamp);
    add(s.points);
    add(s.flipped);
    return bytes;
}

template <class Fn> void SimCore::Scratch::ForStaticsNear(const geom::Aabb& box, Fn&& fn, bool grid) {
    const SimTable& t = *table;
    for (const int si : t.planes)
        if (t.statics[static_cast<size_t>(si)].shape.bounds.Overlaps(box)) fn(si);
    if (!grid) return;
    ForGridNear(box, fn);
}

template <class Fn> void SimCore::Scratch::ForGridNear(const geom::Aabb& box, Fn& fn) {
    const SimTable& t = *table;
    if (t.gridW == 0) return;
    const float cell = t.gridCell;
    const float gx = box.min.x - t.gridMinX, gz = box.min.z - t.gridMinZ;
    const float hx = box.max.x - t.gridMinX, hz = box.max.z - t.gridMinZ;
    if (hx < 0 || hz < 0 || gx > static_cast<float>(t.gridW) * cell ||
        gz > static_cast<float>(t.gridH) * cell)
        return;
    const int x0 = std::clamp(static_cast<int>(gx / cell), 0, t.gridW - 1);
    const int x1 = std::clamp(static_cast<int>(hx / cell), 0, t.gridW - 1);
    const int z0 = std::clamp(static_cast<int>(gz / cell), 0, t.gridH - 1);
    const int z1 = std::clamp(static_cast<int>(hz / cell), 0, t.gridH - 1);
    if (++stamp == 0) {
        std::fill(staticStamp.begin(), staticStamp.end(), 0u);
        stamp = 1;
    }
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const size_t cellIndex = static_cast<size_t>(z * t.gridW + x);
            for (int k = t.cellStart[cellIndex]; k < t.cellStart[cellIndex + 1]; ++k) {
                const int si = t.cellItems[static_cast<size_t>(k)];
                if (staticStamp[static_cast<size_t>(si)] == stamp) continue;
                staticStamp[static_cast<size_t>(si)] = stamp;
                if (t.statics[static_cast<size_t>(si)].shape.bounds.Overlaps(box)) fn(si);
            }
        }
}

bool SimCore::Scratch::Measure(int i, Vector3 c, float need) {
    // How far beyond the reach asked for a measurement looks: the ball then goes this far
    // before it is measured again.
    constexpr float kLookAhead = 1.0f;
    const size_t k = static_cast<size_t>(i);
    const float look = need + kLookAhead;
    float clear = look;
    ForStaticsNear({{c.x - look, c.y - look, c.z - look}, {c.x + look, c.y + look, c.z + look}}, [&](int si) {
        const geom::WorldShape& shape = table->statics[static_cast<size_t>(si)].shape;
        if (shape.type == Collider::Shape::Plane) return;
        // A pocket's cup lies within its bounds; the other shapes know their own distance.
        const float d = shape.type == Collider::Shape::Cup ? BoundsDistance(c, shape.bounds)
                                                           : geom::DistanceBound(c, shape);
        if (d < clear) clear = d;
    });
    clearance[k] = clear;
    clearanceAt[k] = c;
    const float spare = clear - need;
    return spare > 0 && 0.0f < spare * spare; // measured at c itself: no distance from it
}

int SimCore::Scratch::PlaneContacts(int i, size_t p, Vector3 c, float r, float margin,
                                    geom::ContactOut* out) {
    const geom::WorldShape& s = table->statics[static_cast<size_t>(table->planes[p])].shape;
    // Rounding in the distances is far below this; and a ball this close to its last
    // measurement is not measured again (near a pocket every step would measure).
    constexpr float kSafety = 1e-3f, kRetry = 0.25f;
    const size_t k = static_cast<size_t>(i) * table->planes.size() + p;
    const float dx = c.x - holeClearAt[k].x, dz = c.z - holeClearAt[k].z;
    const float moved2 = dx * dx + dz * dz;
    bool clear = false;
    if (holeClearance[k] >= 0) {
        const float spare = holeClearance[k] - kSafety;
        clear = spare > 0 && moved2 < spare * spare;
    }
    if (!clear && (holeClearance[k] < 0 || moved2 >= kRetry * kRetry)) {
        float least = 1e30f;
        for (int h = 0; h < s.holeCount; ++h) {
            const float hx = c.x - s.holes[h].x, hz = c.z - s.holes[h].z;
            least = std::min(least, std::sqrt(hx * hx + hz * hz) - s.holes[h].r);
        }
        holeClearance[k] = least > 0 ? least : 0.0f;
        holeClearAt[k] = c;
        clear = holeClearance[k] > kSafety;
    }
    return clear ? geom::PlaneContactAwayFromHoles(c, r, s, margin, out)
                 : geom::SphereContacts(c, r, s, margin, out);
}

void SimCore::Scratch::Sweep(float fastest2) {
    const float margin = table->contactOffset + std::sqrt(fastest2) * dt;
    if (orderDirty) {
        order.clear();
        for (const int i : *slots)
            if (spheres[static_cast<size_t>(i)].has) order.push_back(i);
        orderDirty = false;
        quietValid = false;
    }
    if (quietValid) {
        if (quietSlack - static_cast<double>(2 * margin - quietReach) > kQuietSafety) {
            candidates.clear();
            return;
        }
        quietValid = false;
    }
    const size_t count = order.size();
    orderKey.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const Sphere& s = spheres[static_cast<size_t>(order[k])];
        orderKey[k] = s.c.x - s.r;
    }
    for (size_t k = 1; k < count; ++k) {
        const int idx = order[k];
        const float key = orderKey[k];
        size_t j = k;
        while (j > 0 && orderKey[j - 1] > key) {
            order[j] = order[j - 1];
            orderKey[j] = orderKey[j - 1];
            --j;
        }
        order[j] = idx;
        orderKey[j] = key;
    }
    candidates.clear();
    const float reach = 2 * margin;
    for (size_t k = 0; k < count; ++k) {
        const int i = order[k];
        const Sphere& si = spheres[static_cast<size_t>(i)];
        const bool awakeI = !B(i).sleeping;
        const float maxX = si.c.x + si.r + reach;
        for (size_t l = k + 1; l < count && orderKey[l] <= maxX; ++l) {
            const int j = order[l];
            if (!awakeI && B(j).sleeping) continue;
            const Sphere& sj = spheres[static_cast<size_t>(j)];
            const float r = si.r + sj.r + reach;
            if (std::fabs(si.c.z - sj.c.z) > r || std::fabs(si.c.y - sj.c.y) > r) continue;
            candidates.emplace_back(i, j);
        }
    }
    if (candidates.empty() && count <= kQuietBalls) {
        // Every pair, asleep or not, so that a wake-up needs no look here.
        float slack = 1e30f;
        for (size_t k = 0; k < count; ++k)
            for (size_t l = k + 1; l < count; ++l) {
                const Sphere& a = spheres[static_cast<size_t>(order[k])];
                const Sphere& b = spheres[static_cast<size_t>(order[l])];
                const float apart =
                    std::max({std::fabs(a.c.x - b.c.x), std::fabs(a.c.y - b.c.y), std::fabs(a.c.z - b.c.z)});
                slack = std::min(slack, apart - (a.r + b.r) - reach);
            }
        quietSlack = slack;
        quietReach = reach;
        quietValid = static_cast<double>(slack) > kQuietSafety;
    }
}

bool SimCore::Scratch::Begins(int c1, int c2, const geom::ContactOut* pts, int count) const {
    const SimBall* b1 = IsBall(c1) ? &(*balls)[static_cast<size_t>(c1)] : nullptr;
    const SimBall* b2 = IsBall(c2) ? &(*balls)[static_cast<size_t>(c2)] : nullptr;
    const Vector3 rel = (b1 ? b1->velocity : Vector3{}) - (b2 ? b2->velocity : Vector3{});
    for (int k = 0; k < count; ++k)
        if (pts[k].separation < -kOverlap || Vector3::Dot(rel, pts[k].normal) < 0) return true;
    if ((b1 && b1->moved) || (b2 && b2->moved)) return false;
    const std::uint64_t key = PairKey(Id(c1), Id(c2));
    const auto it = std::lower_bound(prevPairs.begin(), prevPairs.end(), key,
                                     [](const Pair& p, std::uint64_t k) { return p.key < k; });
    return it != prevPairs.end() && it->key == key;
}

void SimCore::Scratch::AddPair(int c1, int c2, const geom::ContactOut* pts, int count,
                               bool normalsTowardsC1) {
    const bool firstIsA = Id(c1) < Id(c2);
    const int ca = firstIsA ? c1 : c2;
    const int cb = firstIsA ? c2 : c1;
    const bool flip = normalsTowardsC1 != firstIsA;
    SimBall* ba = IsBall(ca) ? &B(ca) : nullptr;
    SimBall* bb = IsBall(cb) ? &B(cb) : nullptr;
    const Vector3 va = ba ? ba->velocity : Vector3{};
    const Vector3 vb = bb ? bb->velocity : Vector3{};
    const auto inv = [](const SimBall* b) { return (!b || b->sleeping) ? 0.0f : 1.0f / b->mass; };
    const float e = PhysicsMaterial::CombinedBounciness(Material(ca), Material(cb));
    PairContact pc{ca,      cb, ba ? ca : -1,     bb ? cb : -1, static_cast<int>(solver.size()), count,
                   va - vb, 0,  pts[0].separation};
    const int pairIndex = static_cast<int>(pairContacts.size());
    const SimBall* alone = ba && !bb ? ba : (bb && !ba ? bb : nullptr);
    const bool gravityOn = alone && alone->useGravity;
    const Vector3 gStep = table->gravity * dt;
    for (int k = 0; k < count; ++k) {
        const Vector3 nrm = flip ? -pts[k].normal : pts[k].normal;
        if (pts[k].separation < pc.separation) pc.separation = pts[k].separation;
        const float vn = Vector3::Dot(va - vb, nrm);
        const float threshold =
            gravityOn ? table->bounceThreshold + Abs(Vector3::Dot(gStep, nrm)) : table->bounceThreshold;
        const float target = vn < -threshold ? -e * vn : 0.0f;
        solver.push_back({pc.bodyA, pc.bodyB, pairIndex, nrm, pts[k].point, inv(ba), inv(bb), target, 0,
                          pts[k].separation});
    }
    pairContacts.push_back(pc);
    pairs.push_back({PairKey(Id(ca), Id(cb)), ca, cb, pairIndex});
}

void SimCore::Scratch::Detect() {
    pairContacts.clear();
    solver.clear();
    flats.clear();
    pairs.clear();
    const float off = table->contactOffset;

    Sweep(fastest2);
    bool woke = false;
    for (const auto& [i, j] : candidates) {
        SimBall& bi = B(i);
        SimBall& bj = B(j);
        if (bi.sleeping == bj.sleeping) continue;
        const Sphere& si = spheres[static_cast<size_t>(i)];
        const Sphere& sj = spheres[static_cast<size_t>(j)];
        geom::ContactOut pt[1];
        if (geom::SphereSphereContact(si.c, si.r, sj.c, sj.r, off, pt[0]) == 0) continue;
        const float vn = Vector3::Dot(bi.velocity - bj.velocity, pt[0].normal);
        if (vn < 0) {
            WakeUp(bi.sleeping ? bi : bj);
            woke = true;
        }
    }
    if (woke) {
        float f2 = 0;
        for (const int i : *slots) {
            const SimBall& b = B(i);
            if (!b.sleeping) f2 = std::max(f2, b.velocity.SqrMagnitude());
        }
        Sweep(f2);
        // The woken balls join the step's awake list, in stepping order.
        int* next = awakeSlots.data();
        for (const int i : *slots)
            if (!B(i).sleeping) *next++ = i;
        awakeCount = static_cast<size_t>(next - awakeSlots.data());
    }
    if (candidates.empty())
        candidateInContact.clear();
    else
        candidateInContact.assign(candidates.size(), 0);
    for (size_t k = 0; k < candidates.size(); ++k) {
        const auto [i, j] = candidates[k];
        if (B(i).sleeping && B(j).sleeping) continue;
        const Sphere& si = spheres[static_cast<size_t>(i)];
        const Sphere& sj = spheres[static_cast<size_t>(j)];
        geom::ContactOut pt[1];
        if (geom::SphereSphereContact(si.c, si.r, sj.c, sj.r, off, pt[0]) == 0) continue;
        if (!Begins(i, j, pt, 1)) continue;
        AddPair(i, j, pt, 1, true);
        candidateInContact[k] = 1;
    }

    const size_t planeCount = table->planes.size();
    for (const int i : Awake()) {
        const size_t k = static_cast<size_t>(i);
        const SimBall& b = B(i);
        staticPairsBegin[k] = static_cast<int>(pairContacts.size());
        const Sphere& s = spheres[k];
        const float e = s.r + off;
        const geom::Aabb box{{s.c.x - e, s.c.y - e, s.c.z - e}, {s.c.x + e, s.c.y + e, s.c.z + e}};
        flatOf[k] = -1;
        const bool near = !ClearOfGeometry(i, s.c, e);
        // The planes (the beds) first, then the rest of the table near the ball, as
        // ForStaticsNear visits them; the planes' loop is written out so that a ball rolling on
        // its bed, the common case, costs no call per static.
        for (size_t p = 0; p < planeCount; ++p) {
            const int si = table->planes[p];
            const SimTable::Static& st = table->statics[static_cast<size_t>(si)];
            if (!st.shape.bounds.Overlaps(box)) continue;
            geom::ContactOut pt[2];
            const int count = st.shape.holeCount == 0
                                  ? geom::PlaneContactAwayFromHoles(s.c, s.r, st.shape, off, pt)
                                  : PlaneContacts(i, p, s.c, s.r, off, pt);
            if (count == 0) continue;
            const int ref = -1 - si;
            if (pt[0].normal == Vector3::up() && flatOf[k] < 0) {
                const float restitution = bedRestitution[k * planeCount + p];
                flats.push_back({i, si, st.shape.y, pt[0].separation, restitution, 0, b.velocity});
                flatOf[k] = si;
                continue;
            }
            AddPair(i, ref, pt, count, true);
        }
        if (near) {
            const auto onStatic = [&](int si) {
                const SimTable::Static& st = table->statics[static_cast<size_t>(si)];
                geom::ContactOut pt[2];
                const int count = geom::SphereContacts(s.c, s.r, st.shape, off, pt);
                if (count == 0) return;
                const int ref = -1 - si;
                if (!Begins(i, ref, pt, count)) return;
                AddPair(i, ref, pt, count, true);
            };
            ForGridNear(box, onStatic);
        }
        staticPairsEnd[k] = static_cast<int>(pairContacts.size());
    }

    samePairs = FoundTheLastStepsPairs();
    if (samePairs) return;
    // The beds' pairs join the step's pairs only now, when they are needed: no key is found
    // twice, so the order they join in does not change the sorted list.
    for (size_t f = 0; f < flats.size(); ++f) {
        const int i = flats[f].body, ref = -1 - flats[f].bed;
        const std::uint32_t ballId = B(i).id, bedId = table->statics[static_cast<size_t>(flats[f].bed)].id;
        const bool ballFirst = ballId < bedId;
        pairs.push_back(
            {PairKey(ballId, bedId), ballFirst ? i : ref, ballFirst ? ref : i, -2 - static_cast<int>(f)});
    }
    // The step's pairs in key order (no key twice: a pair found this step has an awake ball,
    // a carried-over one has none), then the sleeping pairs kept from the last step (already
    // in order) merged in from the back.
    for (size_t k = 1; k < pairs.size(); ++k) {
        const Pair p = pairs[k];
        size_t j = k;
        while (j > 0 && p.key < pairs[j - 1].key) {
            pairs[j] = pairs[j - 1];
            --j;
        }
        pairs[j] = p;
    }
    const auto awake = [&](int ref) { return IsBall(ref) && !B(ref).sleeping; };
    restingPairs.clear();
    for (const Pair& p : prevPairs)
        if (!awake(p.a) && !awake(p.b)) restingPairs.push_back({p.key, p.a, p.b, -1});
    if (restingPairs.empty()) return;
    size_t i = pairs.size(), j = restingPairs.size();
    pairs.resize(i + j);
    for (size_t to = i + j; j > 0;) {
        if (i > 0 && restingPairs[j - 1].key < pairs[i - 1].key)
            pairs[--to] = pairs[--i];
        else
            pairs[--to] = restingPairs[--j];
    }
}

void SimCore::Scratch::Solve() {
    const float thresholdFalling = table->bounceThreshold + Abs(table->gravity.y) * dt;
    const float thresholdFloating = table->bounceThreshold + 0.0f;
    for (Flat& f : flats) {
        SimBall& b = B(f.body);
        if (b.sleeping) continue;
        const float vy = b.velocity.y;
        if (vy >= 0) continue;
        const float threshold = b.useGravity ? thresholdFalling : thresholdFloating;
        const float target = vy < -threshold ? -f.restitution * vy : 0.0f;
        b.velocity.y = target;
        f.impulse = (target - vy) * b.mass;
    }
    if (solver.empty()) return;
    for (int iter = 0; iter < table->solverIterations; ++iter) {
        float largest = 0;
        for (Solver& s : solver) {
            const float w = s.invA + s.invB;
            if (w == 0) continue;
            const Vector3 va = s.a >= 0 ? B(s.a).velocity : Vector3{};
            const Vector3 vb = s.b >= 0 ? B(s.b).velocity : Vector3{};
            const float vn = Vector3::Dot(va - vb, s.n);
            float lambda = (s.target - vn) / w;
            const float total = s.impulse + lambda > 0 ? s.impulse + lambda : 0.0f;
            lambda = total - s.impulse;
            if (lambda == 0) continue;
            s.impulse = total;
            if (s.invA > 0) B(s.a).velocity = va + s.n * (lambda * s.invA);
            if (s.invB > 0) B(s.b).velocity = vb - s.n * (lambda * s.invB);
            const float mag = lambda < 0 ? -lambda : lambda;
            if (mag > largest) largest = mag;
        }
        if (largest < 1e-7f) break;
    }
    for (const Solver& s : solver)
        pairContacts[static_cast<size_t>(s.pair)].impulse += s.impulse;
}

void SimCore::Scratch::Advance() {
    const float off = table->contactOffset;
    const float stop = off * 0.5f;
    for (const int i : *slots)
        advance[static_cast<size_t>(i)] = 1;

    const auto meets = [&](size_t k, float fi, float fj, float& at) {
        const bool contact = candidateInContact[k];
        if (contact && fi == fj) return false;
        const auto [i, j] = candidates[k];
        const SimBall& bi = B(i);
        const SimBall& bj = B(j);
        const bool mi = !bi.sleeping, mj = !bj.sleeping;
        const Sphere& si = spheres[static_cast<size_t>(i)];
        const Sphere& sj = spheres[static_cast<size_t>(j)];
        const Vector3 p = si.c - sj.c;
        const Vector3 delta =
            (mi ? bi.velocity * (dt * fi) : Vector3{}) - (mj ? bj.velocity * (dt * fj) : Vector3{});
        const float b = Vector3::Dot(p, delta);
        if (b >= 0) return false;
        const float R = si.r + sj.r + (contact ? 0.0f : stop);
        const float c = p.SqrMagnitude() - R * R;
        if (c <= 0) {
            at = 0;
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
    const size_t candidateCount = candidates.size();
    for (size_t k = 0; k < candidateCount; ++k) {
        const auto [i, j] = candidates[k];
        float t;
        if (!meets(k, 1, 1, t)) continue;
        float& ai = advance[static_cast<size_t>(i)];
        float& aj = advance[static_cast<size_t>(j)];
        if (!B(i).sleeping && t < ai) ai = t;
        if (!B(j).sleeping && t < aj) aj = t;
    }
    for (const int i : Awake()) {
        const size_t k = static_cast<size_t>(i);
        const SimBall& b = B(i);
        const Sphere& s = spheres[k];
        const Vector3 disp = b.velocity * dt;
        const float len = disp.Magnitude();
        if (len <= 1e-9f) continue;
        // The direction only for a cast (most steps of most balls cast at nothing).
        Vector3 dir;
        bool haveDir = false;
        const Vector3 end = s.c + disp;
        const float e = s.r + off;
        const geom::Aabb box{
            {std::min(s.c.x, end.x) - e, std::min(s.c.y, end.y) - e, std::min(s.c.z, end.z) - e},
            {std::max(s.c.x, end.x) + e, std::max(s.c.y, end.y) + e, std::max(s.c.z, end.z) + e}};
        const int begin = staticPairsBegin[k], finish = staticPairsEnd[k];
        const bool near = !ClearOfGeometry(i, s.c, len + s.r + stop);
        const int flat = flatOf[k];
        const auto onStatic = [&](int si) {
            const SimTable::Static& st = table->statics[static_cast<size_t>(si)];
            const int ref = -1 - si;
            for (int q = begin; q < finish; ++q) {
                const PairContact& pc = pairContacts[static_cast<size_t>(q)];
                if (pc.ca == ref || pc.cb == ref) return;
            }
            if (geom::DistanceBound(s.c, st.shape) > len + s.r + stop) return;
            if (!haveDir) {
                dir = disp / len;
                haveDir = true;
            }
            float t;
            Vector3 nrm;
            if (geom::Cast(s.c, dir, len, s.r + stop, st.shape, t, nrm) != geom::CastResult::Hit) return;
            const float f = t / len;
            if (f < advance[k]) advance[k] = f;
        };
        // As ForStaticsNear visits them, less the bed the ball rests on (its contact is in the
        // step already).
        for (const int si : table->planes)
            if (si != flat && table->statics[static_cast<size_t>(si)].shape.bounds.Overlaps(box))
                onStatic(si);
        if (near) ForGridNear(box, onStatic);
    }
    for (int pass = 0;; ++pass) {
        bool changed = false;
        for (size_t k = 0; k < candidateCount; ++k) {
            const auto [i, j] = candidates[k];
            float& fi = advance[static_cast<size_t>(i)];
            float& fj = advance[static_cast<size_t>(j)];
            float t;
            if (!meets(k, fi, fj, t)) continue;
            const float cut = pass < 7 ? t : 0.0f;
            fi *= cut;
            fj *= cut;
            changed = true;
        }
        if (!changed) break;
    }
    for (const int i : Awake()) {
        SimBall& b = B(i);
        const float f = advance[static_cast<size_t>(i)];
        if (!IsZero(b.velocity)) b.position = b.position + b.velocity * (dt * f);
        const Vector3 w = b.angularVelocity;
        if (!IsZero(w)) {
            const Quaternion& q = b.rotation;
            const Quaternion spin = Quaternion{w.x, w.y, w.z, 0} * q;
            const float h = 0.5f * dt * f;
            b.rotation = Quaternion{q.x + spin.x * h, q.y + spin.y * h, q.z + spin.z * h, q.w + spin.w * h}
                             .Normalized();
        }
    }
}

void SimCore::Scratch::Separate() {
    for (const Flat& f : flats) {
        SimBall& b = B(f.body);
        if (b.sleeping) continue;
        const float sep = f.separation + (b.position.y - startPosition[static_cast<size_t>(f.body)].y);
        if (sep < -1e-6f) b.position.y -= sep;
    }
    const auto moved = [&](int i) {
        return i >= 0 ? B(i).position - startPosition[static_cast<size_t>(i)] : Vector3{};
    };
    if (solver.empty() && candidates.empty()) return; // nothing to push apart
    const auto inv = [](const SimBall& b) { return b.sleeping ? 0.0f : 1.0f / b.mass; };
    for (int iter = 0; iter < 4; ++iter) {
        bool any = false;
        for (const Solver& s : solver) {
            const float w = s.invA + s.invB;
            if (w == 0) continue;
            const float sep = s.separation + Vector3::Dot(moved(s.a) - moved(s.b), s.n);
            if (sep >= -1e-6f) continue;
            const float push = -sep / w;
            if (s.invA > 0) B(s.a).position = B(s.a).position + s.n * (push * s.invA);
            if (s.invB > 0) B(s.b).position = B(s.b).position - s.n * (push * s.invB);
            any = true;
        }
        for (size_t k = 0; k < candidates.size(); ++k) {
            if (candidateInContact[k]) continue;
            const auto [i, j] = candidates[k];
            SimBall& bi = B(i);
            SimBall& bj = B(j);
            const float wi = inv(bi), wj = inv(bj);
            if (wi + wj == 0) continue;
            const Sphere& si = spheres[static_cast<size_t>(i)];
            const Sphere& sj = spheres[static_cast<size_t>(j)];
            const Vector3 d = (si.c + moved(i)) - (sj.c + moved(j));
            const float reach = si.r + sj.r;
            const float d2 = d.SqrMagnitude();
            if (d2 >= reach * reach || d2 == 0) continue;
            const float dist = std::sqrt(d2);
            const float push = (reach - dist) / (wi + wj);
            const Vector3 n = d / dist;
            if (wi > 0) bi.position = bi.position + n * (push * wi);
            if (wj > 0) bj.position = bj.position - n * (push * wj);
            any = true;
        }
        if (!any) break;
    }
}

void SimCore::Scratch::Deliver() {
    // The pair lists do not change while the reports are answered (the answers touch the
    // balls only), so their ends are read once.
    const Pair* prev = prevPairs.data();
    const Pair* const prevEnd = prev + prevPairs.size();
    const Pair* const end = pairs.data() + pairs.size();
    for (const Pair* at = pairs.data(); at != end; ++at) {
        const Pair& p = *at;
        while (prev != prevEnd && prev->key < p.key)
            ++prev;
        const bool existed = prev != prevEnd && prev->key == p.key;
        if (existed || p.contact == -1) continue;
        points.clear();
        int ca, cb;
        if (p.contact <= -2) {
            const Flat& f = flats[static_cast<size_t>(-2 - p.contact)];
            const bool ballIsA = p.a == f.body;
            ca = p.a;
            cb = p.b;
            const Vector3 c = spheres[static_cast<size_t>(f.body)].c;
            points.push_back({{c.x, f.y, c.z}, ballIsA ? Vector3::up() : Vector3::down(), cb});
        } else {
            const PairContact& pc = pairContacts[static_cast<size_t>(p.contact)];
            ca = pc.ca;
            cb = pc.cb;
            for (int k = 0; k < pc.pointCount; ++k) {
                const Solver& sv = solver[static_cast<size_t>(pc.firstPoint + k)];
                points.push_back({sv.point, sv.n, cb});
            }
        }
        if (IsBall(ca) && B(ca).active) Contact(ca, points.data(), static_cast<int>(points.size()));
        flipped.clear();
        for (const Point& cp : points)
            flipped.push_back({cp.point, -cp.normal, ca});
        if (IsBall(cb) && B(cb).active) Contact(cb, flipped.data(), static_cast<int>(flipped.size()));
    }
}

// U_Ball::OnCollisionEnter and the HIT it builds.
void SimCore::Scratch::Contact(int self, const Point* pts, int count) {
    SimBall& me = B(self);
    const BALL_Values& rec = table->rec;
    if (me.vel.SqrMagnitude() <= rec.m_Epsilon) return;
    SetRadius(me, rec.m_Ball3DRadius());
    for (int k = 0; k < count; ++k) {
        const int other = pts[k].other;
        SimTable::Tag tag = SimTable::Tag::Other;
        if (IsBall(other)) {
            if (!table->ballsTagged) continue;
        } else {
            tag = table->statics[static_cast<size_t>(StaticOf(other))].tag;
            if (tag == SimTable::Tag::Other) continue;
        }
        Vector3 normal{pts[k].normal.x, 0, pts[k].normal.z};
        me.vel = me.prevVelocity;
        const Vector3 thisVelocity = me.vel;
        Vector3 otherVelocity;
        if (IsBall(other)) {
            SimBall& o = B(other);
            o.vel = o.prevVelocity;
            otherVelocity = o.vel;
        }
        if (!table->ball8 && tag == SimTable::Tag::Cushion)
            normal = {Mathf::RoundToEven(normal.x), Mathf::RoundToEven(normal.y),
                      Mathf::RoundToEven(normal.z)};
        Reflect(self, other, normal, pts[k].point, thisVelocity, otherVelocity);
    }
}

bool SimCore::Scratch::CollisionStay(int ball, int exclude) const {
    const float reach = 3 * table->rec.m_Ball3DRadius();
    const Vector3 me = (*balls)[static_cast<size_t>(ball)].position;
    size_t count = balls->size();
    if (table->ball8 && count > 0) --count;
    for (size_t i = 0; i < count; ++i) {
        const SimBall& b = (*balls)[i];
        if (static_cast<int>(i) == ball || static_cast<int>(i) == exclude || !b.active) continue;
        if (Vector3::Distance(b.position, me) < reach) return true;
    }
    return false;
}

// U_Ball8::ProcReflect.
void SimCore::Scratch::Reflect(int self, int other, Vector3 normal, Vector3 point, Vector3 thisVelocity,
                               Vector3 otherVelocity) {
    SimState& st = out->state;
    if (st.firstHit) {
        st.firstHit = false;
        normal = st.firstHitNormal;
        point = st.firstHitPoint;
    }
    if (Vector3::Angle(thisVelocity, normal) <= 90) return;
    SimBall& me = B(self);
    me.lastHit = IsBall(other) ? other : -2 - StaticOf(other);
    const BALL_Values& rec = table->rec;
    if (!IsBall(other)) {
        const bool pocket = table->statics[static_cast<size_t>(StaticOf(other))].tag == SimTable::Tag::Pocket;
        ballmodel::Cushion(me.spin, me.vel, normal, pocket, me.position, rec);
        SetVelocity(me, me.vel);
        AddHitInfo(me, 255);
        Emit({pocket ? U_Ball8::Event::Kind::Pocket : U_Ball8::Event::Kind::Cushion, me.number, -1, point,
              normal, thisVelocity.Magnitude(), 0, me.vel.Magnitude(), 0});
        st.contactSolved = true;
        return;
    }
    SimBall& o = B(other);
    const bool bypass = thisVelocity.Magnitude() < rec.SkipPhysicsPower &&
                        otherVelocity.Magnitude() < rec.SkipPhysicsPower &&
                        Vector3::Distance(me.position, me.spin.m_PrevHitPos) < rec.SkipPhysicsDistance;
    const bool stay = CollisionStay(other, self);
    if (!bypass && !stay) {
        Vector3 otherOut;
        ballmodel::Ball(me.spin, me.vel, me.position, o.spin, o.vel, o.position, normal, stroke->cutFollow,
                        table->ball8, rec, otherOut);
        SetVelocity(o, otherOut);
        me.lastHit = other;
        o.lastHit = self;
        SetVelocity(me, me.vel);
    } else if (stay && table->ball8) {
        SetVelocity(me, me.velocity);
    } else {
        SetVelocity(me, me.velocity * rec.m_BBFriction);
        SetVelocity(o, o.velocity * rec.m_BBFriction);
    }
    AddHitInfo(me, o.number);
    me.spin.m_PrevHitPos = me.position;
    Emit({U_Ball8::Event::Kind::BallBall, me.number, o.number, point, normal, thisVelocity.Magnitude(),
          otherVelocity.Magnitude(), me.vel.Magnitude(), o.velocity.Magnitude()});
    st.contactSolved = true;
}

// U_BallRec::Add from the bodies.
void SimCore::Scratch::Keyframe() {
    SimState& st = out->state;
    if (!st.recording) return;
    const float since = static_cast<float>(st.stepCount - st.keyframeStep) * dt;
    if (st.keyframeCount > 0 && since < st.keyframeInterval) return;
    SimKeyframe k;
    k.time = since;
    k.balls.reserve(balls->size());
    for (size_t i = 0; i < balls->size(); ++i) {
        const SimBall& b = (*balls)[i];
        if (!b.active) continue;
        k.balls.push_back({static_cast<int>(i), b.position, b.spin.Clone(), b.velocity});
    }
    out->keyframes.push_back(std::move(k));
    ++st.keyframeCount;
    st.keyframeStep = st.stepCount;
}

// Every ball's U_Ball::FixedUpdate.
void SimCore::Scratch::ModelStep() {
    const BALL_Values& rec = table->rec;
    for (SimBall& b : *balls) {
        if (!b.active) continue;
        if (b.sleeping && b.spin.m_SpinRollPower == 0 && b.spin.m_CRoll == 0 && b.spin.m_SpinSidePower == 0 &&
            !out->state.contactSolved) {
            b.vel = {};
            b.prevVelocity = b.velocity;
            continue;
        }
        const Vector3 v = b.velocity;
        float h = v.x * v.x + v.z * v.z;
        if (h < 0.00001f) h = 0;
        Vector3 vel{v.x, 0, v.z}; // in registers while the model works on it
        ballmodel::StepInline(b.spin, vel, dt, rec);
        b.vel = vel;
        if (out->state.contactSolved) {
            out->state.contactSolved = false;
            Keyframe();
        }
        if (b.proc && (b.vel != Vector3::zero() || h > 0)) SetBodyVelocity(b, b.vel);
        b.prevVelocity = b.velocity;
    }
}

// PhysicsWorld::Simulate.
void SimCore::Scratch::PhysicsStep() {
    ++out->steps;
    if (needsCompaction) {
        std::fill(clearance.begin(), clearance.end(), -1.0f);
        needsCompaction = false;
        orderDirty = true;
    }
    const Vector3 g = table->gravity * dt;
    float f2 = 0;
    // The step's awake list, in stepping order (Detect adds the balls it wakes).
    assert(slots->size() <= awakeSlots.size());
    int* awake = awakeSlots.data();
    for (const int i : *slots) {
        SimBall& b = B(i);
        const size_t k = static_cast<size_t>(i);
        startPosition[k] = b.position;
        // Field by field: a whole record built on the stack and copied stalls on its parts.
        Sphere& sphere = spheres[k];
        sphere.c = b.position;
        sphere.r = b.radius;
        sphere.has = true;
        if (b.sleeping) continue;
        *awake++ = i;
        Vector3 v = b.velocity;
        if (b.useGravity) v += g;
        if (b.drag > 0) v = v / (1.0f + b.drag * dt);
        b.velocity = v;
        f2 = std::max(f2, v.SqrMagnitude());
        Vector3 w = b.angularVelocity;
        if (!IsZero(w)) {
            if (b.angularDrag > 0) w = w / (1.0f + b.angularDrag * dt);
            const float w2 = w.SqrMagnitude();
            const float maxW = b.maxAngularVelocity;
            if (w2 > maxW * maxW) w = w * (maxW / std::sqrt(w2));
            b.angularVelocity = w;
        }
    }
    awakeCount = static_cast<size_t>(awake - awakeSlots.data());
    out->movingBallSteps += awakeCount;
    fastest2 = f2;
    Detect();
    Solve();
    Advance();
    Separate();
    // The sleep test, and the farthest an awake ball moved on one axis for the quiet slack.
    const bool quiet = quietValid;
    float farthest = 0;
    for (const int i : Awake()) {
        SimBall& b = B(i);
        if (quiet) {
            const Vector3 d = b.position - startPosition[static_cast<size_t>(i)];
            farthest = std::max({farthest, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        }
        b.moved = false;
        const float e = 0.5f * (b.velocity.SqrMagnitude() + b.angularVelocity.SqrMagnitude());
        if (e < b.sleepThreshold) {
            b.lowEnergyTime += dt;
            if (b.lowEnergyTime >= Rigidbody::sleepDelay) {
                b.sleeping = true;
                b.velocity = {};
                b.angularVelocity = {};
                b.lowEnergyTime = 0;
            }
        } else {
            b.lowEnergyTime = 0;
        }
    }
    if (quiet) quietSlack -= 2.0 * static_cast<double>(farthest);
    // The world clears every body's mark of having been put somewhere, asleep or not. Only a
    // ball put there before the stroke can sleep with the mark (a ball the frame puts back is
    // woken), so after the first step the awake balls' loop above is all there is to clear.
    if (sleepersPutThere) {
        for (const int i : *slots)
            B(i).moved = false;
        sleepersPutThere = false;
    }
    if (samePairs) return; // every pair is the last step's: nothing to report, nothing to keep
    Deliver();
    std::swap(pairs, prevPairs);
    NotePrevPairs();
}

void SimCore::Scratch::NotePrevPairs() {
    std::fill(prevPlane.begin(), prevPlane.end(), -1);
    prevOnPlanesOnly = true;
    for (const Pair& p : prevPairs) {
        const bool aBall = IsBall(p.a), bBall = IsBall(p.b);
        if (aBall == bBall) {
            prevOnPlanesOnly = false;
            return;
        }
        const int ball = aBall ? p.a : p.b;
        const int si = StaticOf(aBall ? p.b : p.a);
        if (table->statics[static_cast<size_t>(si)].shape.type != Collider::Shape::Plane ||
            prevPlane[static_cast<size_t>(ball)] != -1) {
            prevOnPlanesOnly = false;
            return;
        }
        prevPlane[static_cast<size_t>(ball)] = si;
    }
}

// This step's pairs are the balls' bed contacts (nothing else was found) and the resting pairs
// carried over; they are the last step's pairs when the last step had only balls on planes and
// every awake ball is on the plane it was on (a sleeping ball's pair is carried over as it is).
bool SimCore::Scratch::FoundTheLastStepsPairs() const {
    if (!pairContacts.empty() || !prevOnPlanesOnly) return false;
    for (const int i : Awake())
        if (flatOf[static_cast<size_t>(i)] != prevPlane[static_cast<size_t>(i)]) return false;
    return true;
}

void SimCore::Scratch::Remove(int ball) {
    SimBall& b = B(ball);
    b.active = false;
    std::erase(*slots, ball);
    std::erase_if(prevPairs, [&](const Pair& p) { return p.a == ball || p.b == ball; });
    NotePrevPairs();
    needsCompaction = true;
    orderDirty = true;
}

// Every ball's U_Ball::LateUpdate: pockets, bounds, the drop into a pocket.
void SimCore::Scratch::FrameWork() {
    const SimTable& t = *table;
    for (size_t i = 0; i < balls->size(); ++i) {
        SimBall& b = (*balls)[i];
        if (!b.active) continue;
        if (settled[i] && b.position == settledAt[i]) continue;
        const bool proc = b.proc;
        Vector3 p = b.position;
        if (t.hasBox && t.ball8) {
            const float reach2 = t.pocketRadius * t.pocketRadius;
            const auto atPocket = [&] {
                for (const Vector3& pocket : t.pockets)
                    if ((p - pocket).SqrMagnitude() <= reach2) return true;
                return false;
            };
            if (b.proc) {
                if (atPocket()) {
                    b.proc = false;
                    WakeUp(b);
                }
            } else if (!U_Ball8::DroppedInPocket(p.y) && !atPocket()) {
                b.proc = true;
            }
        }
        bool moved = false;
        if (t.hasBox) {
            const Vector3 size = t.boxSize;
            if (p.x > 0.6f * size.x) p.x = 0.5f * size.x, moved = true;
            if (p.x < -0.6f * size.x) p.x = -0.5f * size.x, moved = true;
            if (p.z > 0.6f * size.z) p.z = 0.5f * size.z, moved = true;
            if (p.z < -0.6f * size.z) p.z = -0.5f * size.z, moved = true;
            if (p.y > size.y) p.y = size.y, moved = true;
        }
        if (t.ball8 && U_Ball8::DroppedInPocket(p.y)) {
            out->pocketed.push_back(b.number);
            const Vector3 at = b.position;
            // U_Ball::Stop, then off the table.
            b.proc = true;
            SetVelocity(b, {});
            b.lastHit = -1;
            b.spin.Reset();
            SetRadius(b, t.rec.m_Ball3DRadius());
            Remove(static_cast<int>(i));
            Emit({U_Ball8::Event::Kind::Pocketed, b.number, -1, at, {}, 0, 0, 0, 0});
            continue;
        }
        if (moved) {
            b.position = p;
            b.moved = true;
            WakeUp(b);
            quietValid = false;
        }
        settled[i] = !moved && b.proc == proc;
        settledAt[i] = b.position;
    }
}

// T_BallPosition::IsBallStoped.
bool SimCore::Scratch::Stopped() const {
    Vector3 fastest;
    float fastest2 = 0; // fastest.SqrMagnitude(), kept beside it
    bool any = false;
    for (const SimBall& b : *balls) {
        if (!b.active || (table->ball8 && U_Ball8::DroppedInPocket(b.position.y))) continue;
        const Vector3 v = b.velocity;
        const float v2 = v.SqrMagnitude();
        if (!any || v2 > fastest2) {
            fastest = v;
            fastest2 = v2;
        }
        any = true;
    }
    if (table->ball8 && fastest.y > table->minVelocityY) return false;
    const float sleep = table->rec.m_VelSleep;
    return fastest2 <= sleep * sleep;
}

void SimCore::Simulate(const SimState& state, const SimTable& table, const SimStroke& stroke,
                       SimOutcome& out) {
    Scratch& s = *m_S;
    out.state = state;
    out.events.clear();
    out.pocketed.clear();
    out.keyframes.clear();
    out.paths.clear();
    out.frameTimes.clear();
    out.poses.clear();
    out.steps = 0;
    out.movingBallSteps = 0;
    out.frames = 0;
    out.stopped = false;
    s.table = &table;
    s.stroke = &stroke;
    s.out = &out;
    s.balls = &out.state.balls;
    s.slots = &out.state.bodyOrder;
    s.dt = stroke.step;
    std::vector<SimBall>& balls = out.state.balls;
    const size_t n = balls.size();
    assert(stroke.cueBall >= 0 && static_cast<size_t>(stroke.cueBall) < n);
    assert(stroke.step > 0 && stroke.frameDelta > 0 &&
           "a stroke is played in steps and frames of some length");

    s.spheres.assign(n, {});
    s.flatOf.assign(n, -1);
    s.settled.assign(n, 0);
    s.awakeSlots.assign(n, 0);
    s.awakeCount = 0;
    s.settledAt.assign(n, {});
    s.staticPairsBegin.assign(n, 0);
    s.staticPairsEnd.assign(n, 0);
    s.startPosition.assign(n, {});
    s.advance.assign(n, 1);
    s.clearance.assign(n, -1.0f);
    s.clearanceAt.assign(n, {});
    s.holeClearance.assign(n * table.planes.size(), -1.0f);
    s.holeClearAt.assign(n * table.planes.size(), {});
    s.bedRestitution.resize(n * table.planes.size());
    for (size_t i = 0; i < n; ++i)
        for (size_t p = 0; p < table.planes.size(); ++p)
            s.bedRestitution[i * table.planes.size() + p] = PhysicsMaterial::CombinedBounciness(
                s.Material(static_cast<int>(i)), s.Material(-1 - table.planes[p]));
    s.staticStamp.assign(table.statics.size(), 0);
    s.stamp = 0;
    s.needsCompaction = false;
    s.orderDirty = true;
    s.quietValid = false;
    s.order.clear();

    // The stroke, as the cue plays it: the balls shrink a hair, their shot records begin, the
    // cue ball is launched, and only a ball's rest on a bed stays in contact.
    const BALL_Values& rec = table.rec;
    for (SimBall& b : balls) {
        b.radius = rec.m_Ball3DRadius() - 0.0001f;
        b.lastHit = -1;
        b.proc = true;
        b.spin.Reset();
        b.spin.m_PrevHitPos = b.position;
        b.hitInfo.clear();
        b.hitInfo.reserve(256);
        b.drag = 0;
    }
    {
        SimBall& cue = balls[static_cast<size_t>(stroke.cueBall)];
        const rules::CueBallLaunch launch = rules::LaunchCueBall(stroke.params, rec.m_RollPower);
        cue.spin.Reset();
        cue.spin.m_SpinRoll = launch.rollDirection;
        cue.spin.m_SpinSidePower = launch.sidePower;
        cue.spin.m_SpinRollPower = launch.rollPower;
        cue.spin.m_PrevHitPos = cue.position;
        Scratch::WakeUp(cue);
        Scratch::SetVelocity(cue, launch.velocity);
    }
    s.prevPairs.clear();
    for (const std::uint64_t key : state.contacts) {
        int a = 0, b = 0;
        bool plane = false;
        int found = 0;
        const auto find = [&](std::uint32_t id, int& ref) {
            for (size_t i = 0; i < n; ++i)
                if (balls[i].active && balls[i].id == id) {
                    ref = static_cast<int>(i);
                    return true;
                }
            for (size_t k = 0; k < table.statics.size(); ++k)
                if (table.statics[k].id == id) {
                    ref = -1 - static_cast<int>(k);
                    plane = plane || table.statics[k].shape.type == Collider::Shape::Plane;
                    return true;
                }
            return false;
        };
        found += find(static_cast<std::uint32_t>(key >> 32), a);
        found += find(static_cast<std::uint32_t>(key & 0xffffffffu), b);
        if (found == 2 && plane) s.prevPairs.push_back({key, a, b, -1});
    }
    std::sort(s.prevPairs.begin(), s.prevPairs.end());
    s.prevPlane.assign(n, -1);
    s.NotePrevPairs();
    s.samePairs = false;
    s.sleepersPutThere = std::any_of(balls.begin(), balls.end(),
                                     [](const SimBall& b) { return b.active && b.sleeping && b.moved; });
    out.events.reserve(4096);
    out.pocketed.reserve(n);

    // The frames.
    const double t0 = state.time;
    double time = t0, fixedTime = t0, phase = 0;
    const auto record = [&] {
        if (stroke.recordFrames) {
            out.frameTimes.push_back(time);
            for (const SimBall& b : balls)
                out.poses.push_back({b.position, b.rotation, b.velocity, b.spin.m_SpinSidePower, b.active});
        }
        if (!stroke.recordPaths) return;
        std::vector<Vector3> frame;
        frame.reserve(n);
        for (const SimBall& b : balls)
            frame.push_back(b.position);
        out.paths.push_back(std::move(frame));
    };
    record();
    while (time - t0 < stroke.maxSeconds) {
        time += stroke.frameDelta;
        phase += stroke.frameDelta;
        ++out.frames;
        while (phase >= stroke.step) {
            phase -= stroke.step;
            fixedTime += stroke.step;
            ++out.state.stepCount;
            s.now = fixedTime;
            s.ModelStep();
            s.PhysicsStep();
        }
        s.now = time;
        s.FrameWork();
        record();
        if (s.Stopped()) {
            out.stopped = true;
            break;
        }
    }
    out.state.time = time;
    out.state.contacts.clear();
    for (const Scratch::Pair& p : s.prevPairs)
        out.state.contacts.push_back(p.key);
}
