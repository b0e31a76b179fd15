#include "engine/physics/PhysicsWorld.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CupCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Ball radius: a ball with its centre at y = kR just touches a bed at y = 0.
constexpr float kR = 0.3f;
// Step length in seconds, so 400 steps make one second. SetUp gives the world the same value that
// Steps passes to Simulate.
constexpr float kDt = 0.0025f;

// Keeps every contact-enter report its object receives.
struct Reports : Behaviour {
    // Name and contact points are copied out of the Collision, so assertions can read them long
    // after the callback has returned.
    struct Entry {
        std::string other;
        std::vector<ContactPoint> points;
        // False for a contact with a collider that has no Rigidbody, such as a cushion.
        bool otherHasBody;
    };
    std::vector<Entry> entries;
    void OnCollisionEnter(const Collision& c) override {
        entries.push_back(
            {c.gameObject->name(), {c.contacts.begin(), c.contacts.end()}, c.rigidbody != nullptr});
    }
    // Counts reports, not steps in contact: a ball resting on the bed for 400 steps still counts
    // once.
    int Count(const std::string& other) const {
        int n = 0;
        for (const Entry& e : entries)
            n += e.other == other;
        return n;
    }
};

struct PhysicsFixture : ::testing::Test {
    // Must stay declared before headless and physics, which are constructed from it and are
    // destroyed before it.
    World world;
    Headless headless{world};
    PhysicsWorld physics{world};
    std::shared_ptr<PhysicsMaterial> ballMaterial = PhysicsMaterial::Make(1.0f);

    void SetUp() override { world.time().fixedDeltaTime = kDt; }

    GameObject* Bed(std::vector<PlaneCollider::Hole> holes = {}) {
        GameObject* g = world.CreateObject("bottom");
        g->AddComponent<PlaneCollider>(PlaneCollider::Desc{.size = {40, 20}, .holes = std::move(holes)});
        return g;
    }
    GameObject* Box(const std::string& name, Vector3 at, Vector3 size) {
        GameObject* g = world.CreateObject(name);
        g->SetTag("cushion");
        g->transform()->SetPosition(at);
        g->AddComponent<BoxCollider>(BoxCollider::Desc{.size = size});
        return g;
    }
    // Bounciness defaults to 1, so a test that wants the ball to settle after an impact passes 0.
    // Each ball gets a material of its own.
    Rigidbody* Ball(const std::string& name, Vector3 at, Vector3 v = {}, float bounciness = 1.0f) {
        GameObject* g = world.CreateObject(name);
        g->SetTag("ball");
        g->transform()->SetPosition(at);
        g->AddComponent<SphereCollider>(
            SphereCollider::Desc{.radius = kR, .material = PhysicsMaterial::Make(bounciness)});
        auto* rb = g->AddComponent<Rigidbody>(Rigidbody::Desc{.mass = 1});
        g->AddComponent<Reports>();
        rb->SetVelocity(v);
        return rb;
    }
    // Dereferences without a null check, so it is only for bodies whose object carries a Reports,
    // as those made by Ball do.
    static Reports& R(Rigidbody* rb) { return *rb->gameObject()->GetComponent<Reports>(); }
    // Calls Simulate itself instead of running frames through headless, so the number of physics
    // steps is exact.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            physics.Simulate(kDt);
    }
};

TEST_F(PhysicsFixture, BallOnTheBedStaysPutReportsTheBedOnceAndFallsAsleep) {
    Bed();
    Rigidbody* ball = Ball("ball", {0, kR, 0});
    Steps(400); // one second
    EXPECT_NEAR(ball->position().y, kR, 1e-5f);
    EXPECT_FLOAT_EQ(ball->position().x, 0);
    EXPECT_TRUE(ball->IsSleeping());
    ASSERT_EQ(R(ball).entries.size(), 1u);
    EXPECT_EQ(R(ball).entries[0].other, "bottom");
    EXPECT_EQ(R(ball).entries[0].points[0].normal, Vector3::up());
    // The transform follows the body.
    EXPECT_EQ(ball->transform()->position(), ball->position());
}

TEST_F(PhysicsFixture, BallOnTheBedStaysPutAtTheLongPlacementStepAndStillBouncesFromAFall) {
    // At 0.015 s one step of gravity alone is an approach faster than the bounce threshold.
    constexpr float kLong = 0.015f;
    Bed()->GetComponent<PlaneCollider>()->SetSharedMaterial(PhysicsMaterial::Make(1.0f));
    Rigidbody* resting = Ball("resting", {0, kR, 0});
    Rigidbody* dropped = Ball("dropped", {4, 2, 0});
    float highest = 0, droppedLowest = 2, bounceTop = 0;
    for (int i = 0; i < 200; ++i) {
        physics.Simulate(kLong);
        highest = std::max(highest, resting->position().y);
        droppedLowest = std::min(droppedLowest, dropped->position().y);
        if (droppedLowest < kR + 0.01f) bounceTop = std::max(bounceTop, dropped->position().y);
    }
    EXPECT_NEAR(highest, kR, 1e-5f);
    EXPECT_TRUE(resting->IsSleeping());
    EXPECT_GT(bounceTop, 1.0f); // a fall of 1.7 units still bounces off a lively bed
}

TEST_F(PhysicsFixture, HeadOnPairReportsToBothWithOpposedNormalsAndBouncesByMaterial) {
    struct Case {
        float bounciness;
        float expectA, expectB;
    };
    // With equal masses and a hitting b at 10, momentum gives a = 10 * (1 - e) / 2 and b = 10 * (1
    // + e) / 2 for bounciness e: 0 and 10 when e is 1, 5 and 5 when e is 0.
    for (const Case& c : {Case{1.0f, 0.0f, 10.0f}, Case{0.0f, 5.0f, 5.0f}}) {
        World w;
        PhysicsWorld p(w);
        auto make = [&](const char* name, float x, float vx) {
            GameObject* g = w.CreateObject(name);
            g->transform()->SetPosition({x, 5, 0});
            g->AddComponent<SphereCollider>(
                SphereCollider::Desc{.radius = kR, .material = PhysicsMaterial::Make(c.bounciness)});
            auto* rb = g->AddComponent<Rigidbody>(Rigidbody::Desc{.useGravity = false});
            g->AddComponent<Reports>();
            rb->SetVelocity({vx, 0, 0});
            return rb;
        };
        Rigidbody* a = make("a", -1, 10);
        Rigidbody* b = make("b", 1, 0);
        // The gap of 2 - 2 * 0.3 = 1.4 closes at 10 units per second after 0.14 seconds, or 56
        // steps, so 200 leave ample time for the bounce.
        for (int i = 0; i < 200; ++i)
            p.Simulate(kDt);
        EXPECT_NEAR(a->velocity().x, c.expectA, 1e-3f) << c.bounciness;
        EXPECT_NEAR(b->velocity().x, c.expectB, 1e-3f) << c.bounciness;
        Reports& ra = *a->gameObject()->GetComponent<Reports>();
        Reports& rbr = *b->gameObject()->GetComponent<Reports>();
        ASSERT_EQ(ra.Count("b"), 1);
        ASSERT_EQ(rbr.Count("a"), 1);
        // Normals point from the other body towards the receiver, at the touching moment.
        EXPECT_NEAR(ra.entries[0].points[0].normal.x, -1, 1e-5f);
        EXPECT_NEAR(rbr.entries[0].points[0].normal.x, 1, 1e-5f);
        EXPECT_TRUE(ra.entries[0].otherHasBody);
        // The ball covers 0.025 per step, so a separation under 0.01 shows that the contact is
        // taken where the surfaces meet and not where the step began.
        EXPECT_LT(ra.entries[0].points[0].separation, 0.01f);
        EXPECT_GT(ra.entries[0].points[0].separation, -1e-4f);
    }
}

TEST_F(PhysicsFixture, FastBallNeverPassesThroughACushionAndGetsItsNormal) {
    Bed();
    Box("cushion", {5, 0.5f, 0}, {0.2f, 1, 10});
    Rigidbody* ball = Ball("ball", {0, kR, 0}, {400, 0, 0}); // 1 unit per step, five times the cushion
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        // The near face is at 5 - 0.1 = 4.9, so the centre may reach 4.6. Checking after each
        // single step catches a pass through the cushion that a later bounce could hide.
        ASSERT_LT(ball->position().x, 5 - 0.1f - kR + 1e-3f) << "step " << i;
    }
    ASSERT_EQ(R(ball).Count("cushion"), 1);
    const ContactPoint& cp = R(ball).entries.back().points[0];
    EXPECT_NEAR(cp.normal.x, -1, 1e-6f); // out of the cushion, towards the ball
    EXPECT_NEAR(cp.point.x, 4.9f, 0.01f);
    EXPECT_LT(ball->velocity().x, 0); // bounced
    EXPECT_FALSE(R(ball).entries.back().otherHasBody);
}

// A ball far from the cushions skips them until it has gone far enough; geometry that
// appears in its way meanwhile (added, or moved and synced) must still stop it.
TEST_F(PhysicsFixture, GeometryPutInTheWayOfABallClearOfItStillStopsIt) {
    // Every phase of the ball's run between two measurements of its clearance.
    for (int before = 10; before < 22; ++before)
        for (const bool added : {true, false}) {
            SCOPED_TRACE(std::string(added ? "added" : "moved") + " after " + std::to_string(before));
            World w;
            PhysicsWorld p(w);
            GameObject* bed = w.CreateObject("bottom");
            bed->AddComponent<PlaneCollider>(PlaneCollider::Desc{.size = {40, 20}});
            GameObject* far = w.CreateObject("cushion");
            far->transform()->SetPosition({18, 0.5f, 0});
            far->AddComponent<BoxCollider>(BoxCollider::Desc{.size = {0.2f, 1, 10}});
            GameObject* ballObject = w.CreateObject("ball");
            ballObject->transform()->SetPosition({-8, kR, 0});
            ballObject->AddComponent<SphereCollider>(SphereCollider::Desc{.radius = kR});
            auto* ball = ballObject->AddComponent<Rigidbody>(Rigidbody::Desc{.mass = 1});
            ball->SetVelocity({40, 0, 0});
            for (int i = 0; i < before; ++i) // 0.1 units a step, clear of everything
                p.Simulate(kDt);
            const float x = ball->position().x;
            if (added) {
                GameObject* near = w.CreateObject("cushion");
                near->transform()->SetPosition({x + 0.5f, 0.5f, 0});
                near->AddComponent<BoxCollider>(BoxCollider::Desc{.size = {0.2f, 1, 10}});
            } else {
                far->transform()->SetPosition({x + 0.5f, 0.5f, 0});
                p.SyncTransforms();
            }
            for (int i = 0; i < 20; ++i) {
                p.Simulate(kDt);
                ASSERT_LT(ball->position().x, x + 0.4f - kR + 1e-3f) << "step " << i;
            }
            EXPECT_GT(ball->position().x, x + 0.4f - kR - 0.02f); // it went up to the cushion
        }
}

TEST_F(PhysicsFixture, BallOverAHoleRollsOverTheRimAndDropsIntoThePocket) {
    // Hole and cup share the centre x = 3 and the radius 0.5, so the opening in the bed leads
    // straight into the pocket.
    Bed({{{3, 0}, 0.5f}});
    GameObject* pocket = world.CreateObject("pocket");
    pocket->SetTag("Pocket");
    pocket->transform()->SetPosition({3, 0, 0});
    pocket->AddComponent<CupCollider>(CupCollider::Desc{.radius = 0.5f, .depth = 1.5f});
    Rigidbody* ball = Ball("ball", {0, kR, 0}, {4, 0, 0}, 0.0f);
    float lowest = 1;
    for (int i = 0; i < 1200; ++i) {
        Steps(1);
        lowest = std::min(lowest, ball->position().y);
    }
    EXPECT_LT(lowest, -0.5f);
    EXPECT_NEAR(ball->position().y, -1.5f + kR, 0.01f); // resting on the pocket floor
    // Inside the cup the centre can be at most 0.5 - 0.3 = 0.2 away from the axis.
    EXPECT_NEAR(ball->position().x, 3, 0.5f - kR + 0.01f);
    EXPECT_GE(R(ball).Count("pocket"), 1);

    // A ball put in the corner of the pocket touches wall and floor: one report, two points.
    Rigidbody* corner = Ball("corner", {3 - 0.5f + kR, -1.5f + kR, 0});
    // The centre is at x = 2.8 and y = -1.2, exactly one radius from both the wall at 2.5 and the
    // floor at -1.5.
    Steps(1);
    ASSERT_EQ(R(corner).Count("pocket"), 1);
    const auto& points = R(corner).entries[0].points;
    // This has to stop the test on failure, since both points are indexed below. The wall comes
    // first and the floor second.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].normal.x, 1, 1e-6f); // from the wall towards the ball
    EXPECT_EQ(points[1].normal, Vector3::up());
}

TEST_F(PhysicsFixture, BallBesideAHoleIsHeldUpByTheBed) {
    Bed({{{3, 0}, 0.5f}});
    // The centre is at 2.49, just outside the rim at 2.5, although the ball reaches 0.29 over the
    // opening. Support depends on the bed under the centre, not on the whole width of the ball.
    Rigidbody* ball = Ball("ball", {3 - 0.5f - 0.01f, kR, 0});
    Steps(400);
    EXPECT_NEAR(ball->position().y, kR, 1e-5f);
}

// The four balls stand 5 apart in z and there is no bed, so each one shows its own setting without
// any contact.
TEST_F(PhysicsFixture, DragGravityKinematicAndConstraints) {
    Rigidbody* held = Ball("held", {0, 5, 0}, {10, 0, 0});
    // Drag times step is 250, so a plain factor of 1 - drag * dt would be -249 and throw the ball
    // backwards. The ball must stay almost still instead, even with gravity on.
    held->SetDrag(100000);
    Rigidbody* free = Ball("free", {0, 5, 5}, {10, 0, 0});
    free->SetUseGravity(false);
    Rigidbody* kin = Ball("kinematic", {0, 5, 10}, {});
    kin->SetIsKinematic(true);
    Rigidbody* frozen = Ball("frozen", {0, 5, 15}, {3, 0, 3});
    // Gravity stays on for this ball, so the frozen y has to cancel it while z keeps moving: 15 +
    // 3 * 0.25 = 15.75.
    frozen->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY);
    Steps(100);
    EXPECT_LT(Vector3::Distance(held->position(), {0, 5, 0}), 0.01f);
    EXPECT_NEAR(free->position().x, 10 * kDt * 100, 1e-3f);
    EXPECT_FLOAT_EQ(free->position().y, 5);
    EXPECT_EQ(kin->position(), Vector3(0, 5, 10));
    EXPECT_FLOAT_EQ(frozen->position().x, 0);
    EXPECT_FLOAT_EQ(frozen->position().y, 5);
    EXPECT_NEAR(frozen->position().z, 15 + 3 * kDt * 100, 1e-3f);
}

TEST_F(PhysicsFixture, SleepingBallIsWokenByABallHittingIt) {
    Bed();
    Rigidbody* target = Ball("target", {2, kR, 0});
    Steps(400);
    // Without this check the test could pass with a target that had never slept.
    ASSERT_TRUE(target->IsSleeping());
    Ball("cue", {0, kR, 0}, {5, 0, 0});
    // The gap of 1.4 closes at speed 5 in 0.28 seconds, or 112 steps, which leaves 88 steps for
    // the target to roll past 2.5.
    Steps(200);
    EXPECT_FALSE(target->IsSleeping());
    EXPECT_GT(target->position().x, 2.5f);
    EXPECT_EQ(R(target).Count("cue"), 1);
}

TEST_F(PhysicsFixture, MovingTheTransformTeleportsTheBody) {
    Bed();
    Rigidbody* ball = Ball("ball", {0, kR, 0});
    Steps(10);
    // Only the transform is written; the next step has to carry the new place into the body rather
    // than overwrite it with the old one.
    ball->transform()->SetPosition({4, kR, 2});
    Steps(1);
    EXPECT_NEAR(ball->position().x, 4, 1e-6f);
    EXPECT_NEAR(ball->position().z, 2, 1e-6f);
}

TEST_F(PhysicsFixture, RadiusChangesAtRunTime) {
    Rigidbody* a = Ball("a", {0, 5, 0});
    Rigidbody* b = Ball("b", {0.7f, 5, 0});
    a->SetUseGravity(false);
    b->SetUseGravity(false);
    Steps(2);
    EXPECT_EQ(R(a).Count("b"), 0);
    // The centres are 0.7 apart: more than 0.3 + 0.3, so no contact before, but less than 0.45 +
    // 0.3 = 0.75 now. The solver must push them out to that distance.
    a->gameObject()->GetComponent<SphereCollider>()->SetRadius(0.45f); // now overlapping b
    Steps(2);
    EXPECT_EQ(R(a).Count("b"), 1);
    EXPECT_GT(b->position().x - a->position().x, 0.75f - 1e-4f); // separated
}

TEST_F(PhysicsFixture, InactiveObjectsLeaveTheSimulationAndComeBack) {
    Bed();
    Rigidbody* ball = Ball("ball", {0, kR, 0});
    Steps(5);
    ball->gameObject()->SetActive(false);
    // The body leaves as soon as the object is deactivated, with no step in between.
    EXPECT_EQ(physics.bodyCount(), 0);
    ball->gameObject()->SetActive(true);
    Steps(5);
    EXPECT_EQ(physics.bodyCount(), 1);
    EXPECT_EQ(R(ball).Count("bottom"), 2); // a new contact after coming back
}

// --- casts ---

struct CastFixture : PhysicsFixture {
    // Each cast replaces the contents, so one list serves several casts in a test.
    std::vector<RaycastHit> hits;
};

TEST_F(CastFixture, SphereCastHitsSortedOverlapAtZeroAndLayerMask) {
    // The far box is created before the near one, so the expected order can only come from sorting
    // by distance.
    Box("far", {10, 0.5f, 0}, {1, 1, 4});
    Box("near", {5, 0.5f, 0}, {1, 1, 4});
    Rigidbody* other = Ball("other", {2, 0.3f, 0});
    other->SetUseGravity(false);
    Rigidbody* self = Ball("self", {0, 0.3f, 0});
    self->SetUseGravity(false);
    Steps(1);
    physics.SphereCastAll({0, 0.3f, 0}, kR, {1, 0, 0}, 100, kAllLayers, hits);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider->name(), "self"); // overlaps the start sphere
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[0].point, Vector3::zero());
    // A collider already overlapping at the start has no real point of impact, so it reports
    // distance 0, a zero point and the reversed cast direction as normal.
    EXPECT_EQ(hits[0].normal, Vector3(-1, 0, 0));
    EXPECT_EQ(hits[1].collider->name(), "other");
    EXPECT_NEAR(hits[1].distance, 2 - 2 * kR, 1e-5f);
    EXPECT_NEAR(hits[1].point.x, 2 - kR, 1e-5f);
    EXPECT_NEAR(hits[1].normal.x, -1, 1e-5f);
    EXPECT_EQ(hits[2].collider->name(), "near");
    // The near face is at 5 - 0.5 = 4.5 and the sphere's centre stops one radius before it, at
    // 4.2.
    EXPECT_NEAR(hits[2].distance, 4.5f - kR, 1e-5f);
    EXPECT_EQ(hits[3].collider->name(), "far");

    self->gameObject()->SetLayer(3);
    other->gameObject()->SetLayer(3);
    // The mask has every bit set except bit 3. No step runs after SetLayer, so casts must see the
    // new layer at once.
    physics.SphereCastAll({0, 0.3f, 0}, kR, {1, 0, 0}, 100, ~(1u << 3), hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->name(), "near");
    // Limit 4 lies below the 4.2 to the near box, leaving self at 0 and other at 1.4.
    physics.SphereCastAll({0, 0.3f, 0}, kR, {1, 0, 0}, 4, kAllLayers, hits);
    EXPECT_EQ(hits.size(), 2u) << "max distance cuts off the boxes";
}

TEST_F(CastFixture, RayStartingInsideDoesNotSeeTheColliderSphereCastOverlapsIt) {
    Box("box", {0, 0, 0}, {2, 2, 2});
    physics.RaycastAll({0, 0, 0}, {0, 0, 1}, 10, kAllLayers, hits);
    EXPECT_TRUE(hits.empty());
    physics.SphereCastAll({0, 0, 0}, 0.1f, {0, 0, 1}, 10, kAllLayers, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[0].normal, Vector3(0, 0, -1));
}

TEST_F(CastFixture, SphereCastRoundsBoxEdgesAndCapsules) {
    Box("box", {0, 0, 0}, {2, 2, 2});
    // A sphere passing the edge at x = 1, z = 1 diagonally: touches the rounded edge.
    physics.SphereCastAll({3, 0, 1.2f}, 0.5f, {-1, 0, 0}, 10, kAllLayers, hits);
    ASSERT_EQ(hits.size(), 1u);
    const float dz = 0.2f;
    // The centre passes 0.2 beyond the face at z = 1, so it touches the edge when still sqrt(0.25
    // - 0.04) = 0.458 short of x = 1, giving 1.542. A box merely enlarged by the radius would give
    // 1.5.
    EXPECT_NEAR(hits[0].distance, 3 - 1 - std::sqrt(0.25f - dz * dz), 1e-5f);
    EXPECT_NEAR(hits[0].point.x, 1, 1e-5f);
    EXPECT_NEAR(hits[0].point.z, 1, 1e-5f);

    GameObject* jaw = world.CreateObject("jaw");
    jaw->transform()->SetPosition({0, 0, 10});
    jaw->AddComponent<CapsuleCollider>(CapsuleCollider::Desc{.radius = 0.2f, .height = 2});
    physics.SphereCastAll({-5, 0, 10}, 0.3f, {1, 0, 0}, 10, kAllLayers, hits);
    ASSERT_EQ(hits.size(), 1u);
    // The centres start 5 apart and the radii add up to 0.5. The box ends at z = 1, so it is out
    // of the way at z = 10.
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-5f);
}

TEST_F(PhysicsFixture, SameInputsGiveTheSameBits) {
    auto run = [] {
        World w;
        PhysicsWorld p(w);
        GameObject* bed = w.CreateObject("bottom");
        bed->AddComponent<PlaneCollider>(PlaneCollider::Desc{.size = {20, 10}, .holes = {{{10, 5}, 0.5f}}});
        const Vector3 walls[] = {{10.2f, 0.5f, 0}, {-10.2f, 0.5f, 0}, {0, 0.5f, 5.2f}, {0, 0.5f, -5.2f}};
        const Vector3 sizes[] = {{0.4f, 1, 10}, {0.4f, 1, 10}, {20, 1, 0.4f}, {20, 1, 0.4f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* g = w.CreateObject("cushion");
            g->transform()->SetPosition(walls[i]);
            g->AddComponent<BoxCollider>(BoxCollider::Desc{.size = sizes[i]});
        }
        std::vector<Rigidbody*> balls;
        for (int i = 0; i < 10; ++i) {
            GameObject* g = w.CreateObject("b");
            // Two rows of five, spaced 1.3 and 1.1 apart; both exceed the diameter of 0.6, so no
            // balls start in contact.
            g->transform()->SetPosition(
                {-6 + 1.3f * static_cast<float>(i % 5), kR, -2 + 1.1f * static_cast<float>(i / 5)});
            g->AddComponent<SphereCollider>(
                SphereCollider::Desc{.radius = kR, .material = PhysicsMaterial::Make(0.9f)});
            balls.push_back(g->AddComponent<Rigidbody>());
        }
        balls[0]->SetVelocity({37, 0, 11});
        for (int i = 0; i < 3000; ++i)
            p.Simulate(kDt);
        std::vector<float> out;
        for (Rigidbody* b : balls)
            out.insert(out.end(), {b->position().x, b->position().y, b->position().z});
        return out;
    };
    const std::vector<float> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats: 0 and -0 would already count as
    // different. The size check above keeps the comparison inside both buffers.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

} // namespace
