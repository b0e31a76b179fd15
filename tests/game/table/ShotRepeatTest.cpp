// What a shot must not depend on: what the world did before it, balls the shot does not use,
// and whether racked balls happen to lie touching. Also: balls that come to rest sleep, and
// no two balls sink into each other at either physics step.

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/scenes/ShotSimulator.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace eng;

namespace {

std::unique_ptr<ShotSimulator> Make(GameType type, std::uint32_t seed, float step = 0) {
    ShotSimulator::Options o;
    o.type = type;
    o.seed = seed;
    if (step > 0) o.fixedStep = step;
    auto sim = std::make_unique<ShotSimulator>(o);
    EXPECT_TRUE(sim->ok());
    return sim;
}

// Every ball's number and place on the table, the position bits of those on it, the shot's
// step count and its number of events.
bool SameBits(const ShotSimulator::Result& a, const ShotSimulator::Result& b) {
    if (a.steps != b.steps || a.balls.size() != b.balls.size() || a.events.size() != b.events.size())
        return false;
    for (size_t i = 0; i < a.balls.size(); ++i) {
        const auto &x = a.balls[i], &y = b.balls[i];
        if (x.number != y.number || x.onTable != y.onTable ||
            (x.onTable && std::memcmp(&x.position, &y.position, sizeof x.position) != 0))
            return false;
    }
    return true;
}

const ShotSimulator::Stroke kBreak{.angle = 90, .spin = {0, 0}, .power = 1, .cutFollow = 0.5f};

TEST(ShotRepeatTest, TheSameStrokeTwiceInOneWorldGivesTheSameBits) {
    eng::LogCapture quiet;
    for (const float step : {0.0028f, 0.0038f}) {
        // An eight-ball break, re-racked from the same seed, with another stroke in between.
        auto fresh = Make(GameType::PRACTICE_BALL8, 7, step);
        const ShotSimulator::Result first = fresh->Shoot(kBreak);
        auto sim = Make(GameType::PRACTICE_BALL8, 7, step);
        sim->Shoot({.angle = 80, .spin = {0.2f, 0.3f}, .power = 0.4f, .cutFollow = 0.5f});
        for (int round = 0; round < 3; ++round) {
            sim->Run(0.123 * round); // the clock somewhere else each time
            sim->Rerack(7);
            EXPECT_TRUE(SameBits(first, sim->Shoot(kBreak))) << "step " << step << ", round " << round;
        }
        // A three-cushion stroke from placed balls.
        const std::vector<std::pair<int, Vector2>> balls{{0, {-6, -2}}, {10, {3, 1}}, {20, {5, -2.5f}}};
        const ShotSimulator::Stroke stroke{
            .angle = 70, .spin = {0.3f, 0.2f}, .power = 0.6f, .cutFollow = 0.5f};
        auto carom = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 1, step);
        ASSERT_TRUE(carom->PlaceBalls(balls));
        const ShotSimulator::Result once = carom->Shoot(stroke);
        for (int round = 0; round < 3; ++round) {
            carom->Run(0.0517 * (round + 1));
            ASSERT_TRUE(carom->PlaceBalls(balls));
            EXPECT_TRUE(SameBits(once, carom->Shoot(stroke))) << "step " << step << ", round " << round;
        }
    }
}

TEST(ShotRepeatTest, BallsTakenOffAndPutBackDoNotChangeTheNextShot) {
    eng::LogCapture quiet;
    // Pocketed and hidden balls come back at a rerack; the break after it must be the break of
    // a fresh table, whichever balls went off in between and in which order.
    for (const float step : {0.0028f, 0.0038f}) {
        auto fresh = Make(GameType::PRACTICE_BALL8, 3, step);
        const ShotSimulator::Result first = fresh->Shoot(kBreak);
        auto sim = Make(GameType::PRACTICE_BALL8, 3, step);
        const int cue = sim->CueBall()->m_BallNumber;
        const int a = sim->rack().m_Balls[0]->m_BallNumber, b = sim->rack().m_Balls[4]->m_BallNumber;
        ASSERT_TRUE(sim->PlaceBalls({{cue, {-6, 0}}, {a, {2, 1}}}));
        ASSERT_TRUE(sim->PlaceBalls({{cue, {-6, 0}}, {b, {2, -1}}}));
        sim->Rerack(3);
        EXPECT_TRUE(SameBits(first, sim->Shoot(kBreak))) << "step " << step;
    }
}

TEST(ShotRepeatTest, WhatTheBallsDidSinceTheLastStrokeDoesNotShapeTheNext) {
    eng::LogCapture quiet;
    // The other device holds the same positions, but not how the balls came to them: awake or
    // asleep, a turn left on the cue ball by the ball-in-hand drag, a creep under the rest
    // threshold. The stroke must start from the table at rest all the same.
    for (const GameType type : {GameType::PRACTICE_BALL8, GameType::PRACTICE_WORLD_LARGE_CUSHION3}) {
        auto sim = Make(type, 4);
        const int cue = sim->CueBall()->m_BallNumber;
        std::vector<std::pair<int, Vector2>> balls{{cue, {-6, 0.5f}}};
        const Vector2 others[] = {{1, 0.2f}, {4, -1.5f}, {-2, 2.5f}};
        for (size_t i = 0, k = 0; i < sim->rack().m_Balls.size() && k < 3; ++i)
            if (const int n = sim->rack().m_Balls[i]->m_BallNumber; n != cue)
                balls.push_back({n, others[k++]});
        const ShotSimulator::Stroke stroke{
            .angle = 85, .spin = {0.1f, -0.3f}, .power = 0.7f, .cutFollow = 0.5f};
        ASSERT_TRUE(sim->PlaceBalls(balls));
        sim->rack().SleepAllBalls();
        const ShotSimulator::Result rested = sim->Shoot(stroke);
        ASSERT_TRUE(sim->PlaceBalls(balls));
        for (const auto& b : sim->rack().m_Balls) {
            if (!b->IsActive()) continue;
            b->Body()->WakeUp();
            b->Body()->SetVelocity({0.01f, 0, -0.02f});
        }
        sim->CueBall()->Body()->SetAngularVelocity({4, 0, -3});
        EXPECT_TRUE(SameBits(rested, sim->Shoot(stroke))) << static_cast<int>(type);
    }
}

// After each physics step (seen from the next step's updates and after each frame): the
// deepest overlap of two balls on the table.
struct OverlapProbe : Behaviour {
    T_BallPosition* rack = nullptr;
    float radius = 0;
    float deepest = 0;
    void Check() {
        const auto& balls = rack->m_Balls;
        for (size_t i = 0; i < balls.size(); ++i) {
            if (!balls[i]->IsActive()) continue;
            const Vector3 a = balls[i]->Body()->position();
            for (size_t j = i + 1; j < balls.size(); ++j) {
                if (!balls[j]->IsActive()) continue;
                const float depth = 2 * radius - Vector3::Distance(a, balls[j]->Body()->position());
                if (depth > deepest) deepest = depth;
            }
        }
    }
    void FixedUpdate() override { Check(); }
    void LateUpdate() override { Check(); }
};

TEST(ShotRepeatTest, BreaksReportTheRackContactsAndNoBallsSinkIntoEachOther) {
    eng::LogCapture quiet;
    for (const float step : {0.0028f, 0.0038f}) {
        auto sim = Make(GameType::PRACTICE_BALL8, 1, step);
        auto* probe = sim->world().CreateObject("probe")->AddComponent<OverlapProbe>();
        probe->rack = &sim->rack();
        probe->radius = sim->box().m_Radius * 0.5f;
        int unreported = 0;
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            sim->Rerack(seed);
            probe->deepest = 0;
            // The apex (rack entry 0) and the two balls behind it (entries 1 and 2).
            const int apex = sim->rack().m_Balls[0]->m_BallNumber;
            const int behind[2] = {sim->rack().m_Balls[1]->m_BallNumber,
                                   sim->rack().m_Balls[2]->m_BallNumber};
            const ShotSimulator::Result r = sim->Shoot(kBreak);
            ASSERT_TRUE(r.stopped);
            EXPECT_LE(probe->deepest, 0.001f) << "step " << step << ", seed " << seed;
            // Reported as the break reaches them (the apex meets one or both, as the jitter has
            // it): within 0.02 s of the cue ball's contact.
            // The game's solver answers it: the ball behind is still at rest when it is reported
            // (not already set moving by the physics layer's own response).
            const auto meet = [&](int a, int b) {
                for (const auto& e : r.events)
                    if (e.e.kind == U_Ball8::Event::Kind::BallBall && e.e.ball == a && e.e.other == b)
                        return e.e.otherSpeedBefore == 0 ? e.time : 1e9;
                return 1e9;
            };
            const double struck = meet(16, apex);
            unreported += !(meet(apex, behind[0]) < struck + 0.02 || meet(apex, behind[1]) < struck + 0.02);
        }
        EXPECT_EQ(unreported, 0) << "apex contacts never reported at step " << step;
    }
}

TEST(ShotRepeatTest, HiddenBallsNeverChangeAnOutcome) {
    eng::LogCapture quiet;
    // The yellow is off the table; in the first world it is hidden where it stood (the head
    // spot, close to the white), in the second far away in a corner.
    const ShotSimulator::Stroke stroke{.angle = 90, .spin = {0, 0.4f}, .power = 0.5f, .cutFollow = 0.9f};
    auto nearby = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 1);
    ASSERT_TRUE(nearby->PlaceBalls({{0, {-13, 0}}, {20, {-8, 0}}}));
    auto away = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 1);
    ASSERT_TRUE(away->PlaceBalls({{0, {-13, 0}}, {20, {-8, 0}}, {10, {12, 6}}}));
    ASSERT_TRUE(away->PlaceBalls({{0, {-13, 0}}, {20, {-8, 0}}}));
    EXPECT_TRUE(SameBits(nearby->Shoot(stroke), away->Shoot(stroke)));
}

TEST(ShotRepeatTest, ABallThatComesToRestFallsAsleep) {
    eng::LogCapture quiet;
    auto sim = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 1);
    ASSERT_TRUE(sim->PlaceBalls({{0, {0, 0}}}));
    U_Ball* white = sim->CueBall();
    white->SetVelocity({1, 0, 0});
    sim->Run(0.2);
    ASSERT_FALSE(white->Body()->IsSleeping());
    sim->Run(8);
    EXPECT_TRUE(white->Body()->IsSleeping());
    EXPECT_EQ(white->Body()->velocity(), Vector3::zero());
}

} // namespace
