// Strokes on the real tables, simulated to rest through the game's own ball code.

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/scenes/ShotSimulator.h"
#include "game/shot/U_BallRec.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace eng;

namespace {

// As in the rack tests, a failed setup is recorded and the pointer still returned. Paths are kept
// only on request, so a test that reads sim->paths() has to pass true.
std::unique_ptr<ShotSimulator> Make(GameType type, std::uint32_t seed = 1, bool paths = false) {
    ShotSimulator::Options o;
    o.type = type;
    o.seed = seed;
    o.recordPaths = paths;
    auto sim = std::make_unique<ShotSimulator>(o);
    EXPECT_TRUE(sim->ok());
    return sim;
}

// Turns a ball's number into its index in m_Balls, which also indexes a recorded frame. The
// eight-ball rack is shuffled, so the index cannot be written down in advance. An unknown number
// gives 0, which is a valid index too, so pass only numbers that are in the rack.
size_t IndexOf(ShotSimulator& sim, int number) {
    for (size_t i = 0; i < sim.rack().m_Balls.size(); ++i)
        if (sim.rack().m_Balls[i]->m_BallNumber == number) return i;
    return 0;
}

TEST(ShotTest, StraightStrokeDrivesTheObjectBallAlongTheLineOfCentres) {
    eng::LogCapture quiet;
    for (const GameType type : {GameType::PRACTICE_WORLD_LARGE_CUSHION3, GameType::PRACTICE_BALL8}) {
        const bool eight = type == GameType::PRACTICE_BALL8;
        const int cue = eight ? 16 : 0, object = eight ? 3 : 20;
        auto sim = Make(type, 1, true);
        // The centres are 5 apart, a 3-4-5 triangle, which makes the line of centres exactly (0.8,
        // 0.6).
        ASSERT_TRUE(sim->PlaceBalls({{cue, {-4, -3}}, {object, {0, 0}}}));
        // Angles count from +z towards +x, hence atan2 of x over z: about 53.13 degrees here,
        // while 90 points straight along +x.
        const float heading = std::atan2(4.0f, 3.0f) * 180 / 3.14159265f; // towards the object ball
        const ShotSimulator::Result r =
            sim->Shoot({.angle = heading, .spin = {0, 0}, .power = 0.25f, .cutFollow = 0.5f});
        ASSERT_TRUE(r.stopped);
        // Ends the test when nothing was hit, because events[0] is read next.
        ASSERT_FALSE(r.events.empty());
        EXPECT_EQ(r.events[0].e.kind, U_Ball8::Event::Kind::BallBall);
        // The cue's own stroke path: the guide's predicted first contact is recorded, and the
        // solver takes its normal for the shot's first contact.
        const U_BallRec* rec = U_BallRec::S();
        EXPECT_EQ(rec->m_FirstHitBallNumber, object) << GameTypeName(type);
        EXPECT_EQ(r.events[0].e.normal, rec->m_FirstHitNormal) << GameTypeName(type);
        EXPECT_NEAR(rec->m_FirstHitNormal.x, -0.8f, 1e-3f) << "from the object ball towards the cue ball";
        // The object ball's path up to its first cushion lies on the line of centres (0.8, 0.6).
        const size_t k = IndexOf(*sim, object);
        int checked = 0;
        for (const auto& frame : sim->paths()) {
            const Vector3 p = frame[k];
            // A ball meets a cushion when its centre is one radius, at most 0.3075, from the edge.
            // Stopping at 0.6 leaves out the frames that a rebound could have bent.
            if (std::fabs(p.x) > sim->box().m_BoxSize.x / 2 - 0.6f ||
                std::fabs(p.z) > sim->box().m_BoxSize.z / 2 - 0.6f)
                break;
            // A point t * (0.8, 0.6) gives 0.48t - 0.48t = 0, so what remains is the distance off
            // the line.
            EXPECT_NEAR(p.x * 0.6f - p.z * 0.8f, 0, 2e-3f) << GameTypeName(type);
            // Counts only frames well past the start. A ball that never moved would lie on the
            // line in each frame and must not pass.
            checked += p.x > 0.5f;
        }
        EXPECT_GT(checked, 10) << "the object ball moved along the line";
        for (const auto& b : r.balls) {
            if (b.number == object) continue; // it may end in a pocket
            // PlaceBalls takes the balls it is not given off the table, so apart from the object
            // ball only the cue ball may still be on it.
            EXPECT_EQ(b.onTable, b.number == cue);
        }
    }
}

TEST(ShotTest, ThreeCushionStrokeMeetsThreeCushions) {
    auto sim = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    const ShotSimulator::Result r =
        sim->Shoot({.angle = 62, .spin = {0.3f, 0.2f}, .power = 0.55f, .cutFollow = 0.5f});
    ASSERT_TRUE(r.stopped);
    // A cushion is entered as 255 among the ball's hits. White is 0 both as an index and as a
    // number, so it can be picked out of the events by 0.
    const std::vector<int>& hits = sim->rack().m_Balls[0]->m_HitInfo;
    EXPECT_GE(std::count(hits.begin(), hits.end(), 255), 3);
    int cushionEvents = 0;
    for (const auto& e : r.events)
        cushionEvents += e.e.kind == U_Ball8::Event::Kind::Cushion && e.e.ball == 0;
    // The ball's own list and the event log are kept separately and must agree on the number of
    // cushions.
    EXPECT_EQ(cushionEvents, std::count(hits.begin(), hits.end(), 255));
    for (const auto& e : r.events)
        if (e.e.kind == U_Ball8::Event::Kind::Cushion) {
            // Carom cushions are met square: whole-number normals.
            EXPECT_EQ(e.e.normal.x, std::round(e.e.normal.x));
            // Only a component of -1, 0 or 1 survives the rounding unchanged, so a slanted normal
            // fails.
            EXPECT_EQ(e.e.normal.z, std::round(e.e.normal.z));
        }
}

TEST(ShotTest, HardBreakPocketsBallsInSomeSeedsAndCountsEachOnce) {
    eng::LogCapture quiet; // a ball rolling over a pocket's rim may meet the bed anew (logged)
    int pocketedShots = 0;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        // A new simulator for each seed, so the pocketed lists start empty and hold this break
        // alone.
        auto sim = Make(GameType::PRACTICE_BALL8, seed);
        const ShotSimulator::Result r =
            sim->Shoot({.angle = 90, .spin = {0, 0}, .power = 1, .cutFollow = 0.5f});
        ASSERT_TRUE(r.stopped) << seed;
        const std::vector<int>& pocketed = U_Ball8::S()->m_InPocketBalls;
        const std::set<int> unique(pocketed.begin(), pocketed.end());
        EXPECT_EQ(unique.size(), pocketed.size()) << seed;
        std::set<int> off;
        for (const auto& b : r.balls)
            if (!b.onTable) off.insert(b.number);
        // The list, the final table and the events must name the same balls. Comparing the sizes
        // first matters because a set would hide a ball counted twice.
        EXPECT_EQ(off, unique) << seed;
        int events = 0;
        for (const auto& e : r.events)
            events += e.e.kind == U_Ball8::Event::Kind::Pocketed;
        EXPECT_EQ(events, static_cast<int>(pocketed.size()));
        // After a single shot the running total cannot differ from the shot's own list.
        EXPECT_EQ(U_Ball8::S()->m_InPocketBallsTotal, pocketed);
        pocketedShots += !pocketed.empty();
    }
    // One successful break among the ten is enough, and without it the comparisons above would
    // only have matched empty lists.
    EXPECT_GT(pocketedShots, 0);
}

TEST(ShotTest, BallThatLeftTheTableIsPutBackOnlyBeyondSixTenths) {
    auto sim = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    const float X = sim->box().m_BoxSize.x, Z = sim->box().m_BoxSize.z;
    U_Ball* red = sim->rack().m_Balls[2].Get();
    red->Body()->SetIsKinematic(true); // the physics leaves it where it is put
    // Beyond 0.6 of the length or width the ball is put back to 0.5, so 0.61 moves and 0.55 stays.
    // The other coordinates are kept. In height, 7 is brought down to 6.
    struct Case {
        Vector3 at, expect;
    };
    for (const Case c :
         {Case{{0.61f * X, 0.3075f, 0}, {0.5f * X, 0.3075f, 0}},
          Case{{-0.55f * X, 0.3075f, 0}, {-0.55f * X, 0.3075f, 0}},
          Case{{0, 0.3075f, -0.65f * Z}, {0, 0.3075f, -0.5f * Z}}, Case{{0, 7, 0}, {0, 6, 0}}}) {
        red->SetPosition(c.at);
        sim->world().Step(1.0f / 60);
        EXPECT_EQ(red->TR()->position(), c.expect);
        EXPECT_EQ(red->Body()->position(), c.expect);
    }
}

TEST(ShotTest, AtAPocketTheEngineMovesTheBallAndOutsideTheGameAgain) {
    auto sim = Make(GameType::PRACTICE_BALL8);
    const D_MapBox& box = sim->box();
    U_Ball* ball = sim->rack().m_Balls[0].Get();
    // The corner at +x and +z, so subtracting from both coordinates moves towards the middle of
    // the table.
    const Vector3 pocket = box.GetPocketPos()[2];
    // The number is read from the ball, since the shuffle decides which one has index 0.
    ASSERT_TRUE(sim->PlaceBalls({{16, {-5, 0}}, {ball->m_BallNumber, {pocket.x - 0.9f, pocket.z - 0.9f}}}));
    sim->world().Step(1.0f / 60);
    EXPECT_TRUE(ball->m_Proc);
    // Rolled back out of a pocket: steered again once outside every pocket radius.
    ball->m_Proc = false;
    sim->world().Step(1.0f / 60);
    EXPECT_TRUE(ball->m_Proc);
    // Dropped into one: counted once, hidden, no longer steered.
    U_Ball8* solver = U_Ball8::S();
    // Emptied so that the comparison at the end sees this drop alone.
    solver->m_InPocketBalls.clear();
    ball->SetPosition({pocket.x + 0.03f, 0.2557f, pocket.z + 0.03f});
    // Two seconds of game time, enough to fall and then to show that the ball is not counted again
    // on later steps.
    for (int i = 0; i < 120; ++i)
        sim->world().Step(1.0f / 60);
    EXPECT_FALSE(ball->IsActive());
    EXPECT_EQ(solver->m_InPocketBalls, (std::vector<int>{ball->m_BallNumber}));
}

} // namespace
