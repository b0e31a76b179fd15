// The contact solver and the ball's contact handling, on the real tables (a ShotSimulator
// with two or three balls placed by hand), calling the solver the way a contact report does.

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/SphereCollider.h"
#include "game/hud/U_HUD.h"
#include "game/scenes/ShotSimulator.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Tools.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

using namespace eng;

namespace {

constexpr GameType kCarom = GameType::PRACTICE_WORLD_LARGE_CUSHION3;
constexpr GameType kEight = GameType::PRACTICE_BALL8;

struct Table {
    std::unique_ptr<ShotSimulator> sim;
    U_Ball8* solver = nullptr;
    BALL* rec = nullptr;

    explicit Table(GameType type, std::vector<std::pair<int, Vector2>> balls) {
        ShotSimulator::Options o;
        o.type = type;
        sim = std::make_unique<ShotSimulator>(o);
        EXPECT_TRUE(sim->ok());
        EXPECT_TRUE(sim->PlaceBalls(balls));
        solver = U_Ball8::S();
        rec = BALL::S();
    }
    U_Ball* Ball(int number) const {
        for (const auto& r : sim->rack().m_Balls)
            if (r && r->m_BallNumber == number) return r.Get();
        return nullptr;
    }
    // Gives a ball a velocity as if it had moved with it during the last physics step.
    static void Moving(U_Ball* b, Vector3 v) {
        b->SetVelocity(v);
        b->m_PrevVeclocity = v;
    }
    GameObject* Cushion(const char* tag = "cushion") {
        GameObject* g = sim->world().CreateObject("test_cushion");
        g->SetTag(tag);
        g->transform()->SetPosition({0, 0, -100});
        return g;
    }
};

float Speed(Vector3 v) {
    return v.Magnitude();
}

TEST(SplitTest, FortyFiveDegreesSplitsFiveAndFive) {
    std::array<Vector3, 2> v;
    const float c = std::sqrt(0.5f);
    DS_Tools::GetTwoVectors({10 * c, 0, 10 * c}, {-1, 0, 0}, v, 10);
    EXPECT_NEAR(v[0].Magnitude(), 5, 1e-4f);
    EXPECT_NEAR(v[1].Magnitude(), 5, 1e-4f);
    EXPECT_NEAR(v[0].x, 5, 1e-4f); // the normal part keeps the velocity's sense
}

// Head-on, no roll, cf = 0: the cue ball stops and the object ball leaves along the line of
// centres with |v| k 0.76 on carom (the object ball's share uses RF^2) and |v| k in eight-ball.
TEST(SolverTest, HeadOnWithoutCutFollowStopsTheCueBall) {
    struct Case {
        GameType type;
        int cue, object;
        float share;
    };
    for (const Case c : {Case{kCarom, 0, 20, 0.76f}, Case{kEight, 16, 3, 1.0f}}) {
        Table t(c.type, {{c.cue, {0, 0}}, {c.object, {3, 0}}});
        U_HUD::S()->m_CutFollow = 0;
        t.rec->m_IA_CutFollow = 0;
        U_Ball* cue = t.Ball(c.cue);
        U_Ball* obj = t.Ball(c.object);
        Table::Moving(cue, {10, 0, 0});
        U_Ball::HIT hit(cue->GO(), obj->GO(), {-1, 0, 0}, {2.7f, 0.3f, 0});
        t.solver->CalculateReflect(hit, cue->m_Spin, cue->m_Vel, 0.0038f);
        const float k = 1 + 0.2f * 10 / 60;
        EXPECT_NEAR(Speed(cue->m_Vel), 0, 1e-5f) << GameTypeName(c.type);
        EXPECT_NEAR(obj->m_Vel.x, 10 * k * c.share, 1e-4f) << GameTypeName(c.type);
        EXPECT_NEAR(obj->m_Vel.z, 0, 1e-5f);
        EXPECT_EQ(obj->Body()->velocity(), obj->m_Vel);
        EXPECT_EQ(cue->m_Spin.m_Idx, 1);
    }
}

TEST(SolverTest, FortyFiveDegreeCutGivesTheObjectBallFiveBeforeTheFactor) {
    Table t(kEight, {{16, {0, 0}}, {3, {3, 0}}});
    U_Ball* cue = t.Ball(16);
    U_Ball* obj = t.Ball(3);
    const float c = std::sqrt(0.5f);
    Table::Moving(cue, {10 * c, 0, 10 * c});
    U_Ball::HIT hit(cue->GO(), obj->GO(), {-1, 0, 0}, {});
    t.solver->CalculateReflect(hit, cue->m_Spin, cue->m_Vel, 0.0038f);
    EXPECT_NEAR(obj->m_Vel.x, 5 * (1 + 0.2f * 10 / 60), 1e-4f); // eight-ball: no follow on the object ball
    EXPECT_NEAR(obj->m_Vel.z, 0, 1e-5f);
}

TEST(SolverTest, DrawIsNotBlendedFollowIs) {
    for (const float roll : {-1.0f, 0.0f, 1.0f}) {
        Table t(kEight, {{16, {0, 0}}, {3, {3, 0}}});
        U_HUD::S()->m_CutFollow = 0.5f;
        U_Ball* cue = t.Ball(16);
        U_Ball* obj = t.Ball(3);
        const float c = std::sqrt(0.5f);
        const Vector3 v{10 * c, 0, 10 * c};
        Table::Moving(cue, v);
        cue->m_Spin.m_SpinRollPower = roll;
        U_Ball::HIT hit(cue->GO(), obj->GO(), {-1, 0, 0}, {});
        t.solver->CalculateReflect(hit, cue->m_Spin, cue->m_Vel, 0.0038f);
        const float k = 1 + 0.2f * 10 / 60;
        Vector3 A{0, 0, 5}; // the tangent part; the object ball was at rest
        if (roll >= 0) {
            const float cf = 0.68f * 0.5f + 0.15f * t.rec->m_IA_CutFollow;
            const Vector3 G = A * t.rec->m_RollVelRF + v * t.rec->m_RollVel * cf;
            A = G.Normalized() * (G.Magnitude() + A.Magnitude() - (A * t.rec->m_RollVelRF).Magnitude());
        }
        EXPECT_NEAR(cue->m_Vel.x, A.x * k, 1e-4f) << roll;
        EXPECT_NEAR(cue->m_Vel.z, A.z * k, 1e-4f) << roll;
        if (roll < 0)
            EXPECT_NEAR(cue->m_Vel.x, 0, 1e-5f);
        else
            EXPECT_GT(cue->m_Vel.x, 0.5f);
    }
}

// A cushion with no side spin: the mirror direction plus 0.07 of the incoming one, less
// 0.5 (1 - r) 0.32 of the speed; a pocket-tagged surface keeps 20 % of that.
TEST(SolverTest, CushionWithoutSideSpinAndPocketShare) {
    for (const char* tag : {"cushion", "Pocket"}) {
        Table t(kEight, {{16, {0, 0}}});
        U_Ball* ball = t.Ball(16);
        const Vector3 v{6, 0, 8}; // into a cushion whose normal is -z
        Table::Moving(ball, v);
        GameObject* cushion = t.Cushion(tag);
        U_Ball::HIT hit(ball->GO(), cushion, {0, 0, -1}, {});
        t.solver->CalculateReflect(hit, ball->m_Spin, ball->m_Vel, 0.0038f);
        // The split shares |v| = 10 in proportion: 8 : 6 gives 80/14 along the normal, 60/14 across.
        const Vector3 nT{0, 0, 80.0f / 14}, tT{60.0f / 14, 0, 0};
        const Vector3 mirror = (tT - nT).Normalized();
        const Vector3 dir = (mirror + v.Normalized() * 0.07f).Normalized();
        const float r = tT.Magnitude() / 10;
        float S = 10 - 0.5f * (1 - r) * 10 * 0.32f;
        if (std::string(tag) == "Pocket") S *= 0.2f;
        EXPECT_NEAR(ball->m_Vel.x, dir.x * S, 1e-4f) << tag;
        EXPECT_NEAR(ball->m_Vel.z, dir.z * S, 1e-4f) << tag;
        EXPECT_EQ(ball->m_Spin.m_SpinRoll, v.Normalized());
        const float I = (std::acos(-0.8f) * 180 / 3.14159265f - 90) / 90;
        EXPECT_NEAR(ball->m_Spin.m_CRoll, 2 * I * 0.3f * tT.Magnitude(), 1e-3f);
    }
}

TEST(SolverTest, PredictedFirstNormalWinsAndAZeroPredictionSkipsTheContact) {
    Table t(kCarom, {{0, {0, 0}}});
    U_Ball* ball = t.Ball(0);
    GameObject* cushion = t.Cushion();
    Table::Moving(ball, {0, 0, 10});
    t.solver->SetFirstHit(0, {0.6f, 0, -0.8f}, {1, 2, 3});
    U_Ball::HIT hit(ball->GO(), cushion, {0, 0, -1}, {});
    t.solver->ProcReflect(hit);
    EXPECT_FALSE(t.solver->m_FirstHit);
    EXPECT_EQ(hit.m_Normal, Vector3(0.6f, 0, -0.8f));
    EXPECT_EQ(hit.m_Point, Vector3(1, 2, 3));
    EXPECT_GT(ball->m_Vel.x, 1.0f) << "bounced off the predicted, slanted normal";
    ASSERT_EQ(ball->m_HitInfo.size(), 1u);
    // A second contact uses its own normal again.
    Table::Moving(ball, {0, 0, 10});
    U_Ball::HIT again(ball->GO(), cushion, {0, 0, -1}, {});
    t.solver->ProcReflect(again);
    EXPECT_EQ(again.m_Normal, Vector3(0, 0, -1));

    ball->m_HitInfo.clear();
    t.solver->m_BallRecAdd = false;
    Table::Moving(ball, {0, 0, 10});
    t.solver->SetFirstHit(0, {}, {});
    U_Ball::HIT skipped(ball->GO(), cushion, {0, 0, -1}, {});
    t.solver->ProcReflect(skipped);
    EXPECT_TRUE(ball->m_HitInfo.empty());
    EXPECT_EQ(ball->m_Vel, Vector3(0, 0, 10));
    EXPECT_FALSE(t.solver->m_BallRecAdd);
}

TEST(SolverTest, StepModelRollLimitAndSpeedCap) {
    Table t(kCarom, {{0, {0, 0}}});
    U_Ball::SPIN spin;
    spin.m_SpinRoll = {1, 0, 0};
    spin.m_SpinRollPower = 100000; // would take the speed past 50 in one step
    Vector3 v{49.99f, 0, 0};
    t.solver->ProcPhysicsStep(spin, v, 0.0038f);
    EXPECT_NEAR(v.x, 49.99f - 49.99f * 0.3f * 0.0038f, 1e-4f) << "the roll adds nothing";
    U_Ball::SPIN none;
    Vector3 fast{80, 0, 0};
    t.solver->ProcPhysicsStep(none, fast, 0.0038f);
    EXPECT_FLOAT_EQ(fast.x, 60);
    // The low-speed friction applies below m_VelLast.
    Vector3 slow{1, 0, 0};
    t.solver->ProcPhysicsStep(none, slow, 0.01f);
    const float after = 1 - 1 * 0.3f * 0.01f;
    EXPECT_NEAR(slow.x, after - after * 0.3f * ((3 - after) / 3) * 0.01f, 1e-6f);
}

TEST(SolverTest, CaromCushionNormalsAreRoundedEightBallNotAndBallNormalsNever) {
    struct Case {
        GameType type;
        const char* tag;
        Vector3 in, out;
    };
    const Case cases[] = {
        {kCarom, "cushion", {0.5f, 0, -0.87f}, {0, 0, -1}},
        {kCarom, "cushion", {0.71f, 0, 0.71f}, {1, 0, 1}},
        {kCarom, "cushion", {-0.5f, 0.3f, 0.87f}, {0, 0, 1}},
        {kEight, "cushion", {0.5f, 0, -0.87f}, {0.5f, 0, -0.87f}},
        {kCarom, "Pocket", {0.5f, 0, -0.87f}, {0.5f, 0, -0.87f}},
    };
    for (const Case& c : cases) {
        Table t(c.type, {{c.type == kEight ? 16 : 0, {0, 0}}});
        U_Ball* ball = t.Ball(c.type == kEight ? 16 : 0);
        U_Ball::HIT hit(ball->GO(), t.Cushion(c.tag), c.in, {});
        EXPECT_EQ(hit.m_Normal, c.out) << GameTypeName(c.type) << " " << c.tag;
    }
}

// A report's contact points, as the physics layer would deliver them.
Collision Report(GameObject* other, std::vector<ContactPoint>& points) {
    Collision c;
    c.collider = other->GetComponent<Collider>();
    c.gameObject = other;
    c.transform = other->transform();
    c.contacts = points;
    return c;
}

TEST(BallContactTest, SlowBallIgnoresContactsAndThreeCushionPointsAreSolvedThrice) {
    Table t(kCarom, {{0, {0, 0}}});
    U_Ball* ball = t.Ball(0);
    GameObject* cushion = t.Cushion();
    cushion->AddComponent<BoxCollider>();
    auto* cc = cushion->GetComponent<Collider>();
    std::vector<ContactPoint> three = {{{0, 0.3f, 1}, {0, 0, -1}, 0, nullptr, cc},
                                       {{0.1f, 0.3f, 1}, {0, 0, -1}, 0, nullptr, cc},
                                       {{0.2f, 0.3f, 1}, {0, 0, -1}, 0, nullptr, cc}};

    // Just below sqrt(0.00001): nothing at all.
    Table::Moving(ball, {0, 0, 0.0031f});
    ball->OnCollisionEnter(Report(cushion, three));
    EXPECT_TRUE(ball->m_HitInfo.empty());

    Table::Moving(ball, {0, 0, 10});
    ball->OnCollisionEnter(Report(cushion, three));
    EXPECT_EQ(ball->m_HitInfo, (std::vector<int>{255, 255, 255}));
    // Each point was solved from the same velocity before the contact.
    Table single(kCarom, {{0, {0, 0}}});
    U_Ball* ref = single.Ball(0);
    GameObject* c2 = single.Cushion();
    Table::Moving(ref, {0, 0, 10});
    U_Ball::HIT hit(ref->GO(), c2, {0, 0, -1}, {});
    single.solver->ProcReflect(hit);
    EXPECT_EQ(ball->m_Vel, ref->m_Vel);
    EXPECT_EQ(ball->m_Spin.m_Idx, 3);
}

TEST(BallContactTest, OpponentsTurnRecordsNoContactButStillSolves) {
    Table t(kCarom, {{0, {0, 0}}});
    U_State::S()->m_MyTurn = false;
    U_Ball* ball = t.Ball(0);
    Table::Moving(ball, {0, 0, 10});
    U_Ball::HIT hit(ball->GO(), t.Cushion(), {0, 0, -1}, {});
    t.solver->ProcReflect(hit);
    EXPECT_TRUE(ball->m_HitInfo.empty());
    EXPECT_LT(ball->m_Vel.z, 0);
}

TEST(BallContactTest, UntaggedContactIsLoggedAsAnError) {
    Table t(kCarom, {{0, {0, 0}}});
    U_Ball* ball = t.Ball(0);
    GameObject* rail = t.Cushion("Untagged");
    rail->SetName("rail_x");
    rail->AddComponent<BoxCollider>();
    std::vector<ContactPoint> one = {{{0, 0.3f, 1}, {0, 0, -1}, 0, nullptr, rail->GetComponent<Collider>()}};
    LogCapture capture;
    Table::Moving(ball, {0, 0, 10});
    ball->OnCollisionEnter(Report(rail, one));
    EXPECT_TRUE(ball->m_HitInfo.empty());
    EXPECT_TRUE(capture.Contains("WHITE : rail_x"));
}

TEST(GetLeftRightTest, SideOfTheNormal) {
    // Coming in from the left or the right of a cushion normal (-z) gives opposite answers.
    const bool a = U_Ball8::GetLeftRight({1, 0, 1}, 0, {0, 0, -1});
    const bool b = U_Ball8::GetLeftRight({-1, 0, 1}, 0, {0, 0, -1});
    EXPECT_NE(a, b);
    // Running side spin (sense +1) speeds a ball up at the cushion; opposing spin slows it.
    float speeds[2];
    for (int i = 0; i < 2; ++i) {
        Table t(kCarom, {{0, {0, 0}}});
        U_Ball* ball = t.Ball(0);
        Table::Moving(ball, {3, 0, 4});
        const bool L = U_Ball8::GetLeftRight({3, 0, 4}, 0, {0, 0, -1});
        ball->m_Spin.m_SpinSidePower = (i == 0) == L ? -0.8f : 0.8f; // i == 0: running
        U_Ball::HIT hit(ball->GO(), t.Cushion(), {0, 0, -1}, {});
        t.solver->CalculateReflect(hit, ball->m_Spin, ball->m_Vel, 0.0038f);
        speeds[i] = ball->m_Vel.Magnitude();
    }
    EXPECT_GT(speeds[0], speeds[1]);
}

} // namespace
