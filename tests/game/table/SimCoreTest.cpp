// The simulation core against the ball objects' own frames: the same strokes of the stroke
// set played both ways end in the same bits, frame by frame (every ball's position after each
// frame) and event by event (kind, balls, time, point, normal and speeds), and the objects a
// stroke through the core leaves behind play the next stroke as the object path would.

#include "game/table/SimCore.h"
#include "engine/core/Log.h"
#include "game/scenes/StrokeSet.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool SameBits(const void* a, const void* b, size_t n) {
    return std::memcmp(a, b, n) == 0;
}

std::string Describe(const ShotSimulator::Event& e) {
    return std::to_string(static_cast<int>(e.e.kind)) + ":" + std::to_string(e.e.ball) + ":" +
           std::to_string(e.e.other) + " at " + std::to_string(e.time);
}

// Plays the first `count` strokes of a table's set through both paths, each in a simulator of
// its own, and reports the first difference of each stroke. Returns the balls pocketed.
int Compare(GameType type, int count) {
    int pocketed = 0;
    eng::LogCapture quiet;
    ShotSimulator::Options o;
    o.type = type;
    o.fixedStep = 0.0028f;
    o.recordPaths = true;
    ShotSimulator core(o);
    o.objectPath = true;
    ShotSimulator objects(o);
    EXPECT_TRUE(core.ok() && objects.ok());
    if (!core.ok() || !objects.ok()) return 0;
    const std::vector<SetStroke> strokes = MakeStrokeSet(type, count, 20270102);
    for (int k = 0; k < count; ++k) {
        const SetStroke& s = strokes[static_cast<size_t>(k)];
        if (!SetUpStroke(core, s) || !SetUpStroke(objects, s)) {
            ADD_FAILURE() << "stroke " << k << " cannot be set up";
            return pocketed;
        }
        const ShotSimulator::Result a = core.Shoot(s.stroke);
        const ShotSimulator::Result b = objects.Shoot(s.stroke);
        SCOPED_TRACE(std::string(GameTypeName(type)) + " stroke " + std::to_string(k));
        EXPECT_EQ(a.steps, b.steps);
        EXPECT_EQ(a.stopped, b.stopped);
        EXPECT_TRUE(SameBits(&a.time, &b.time, sizeof a.time));
        const auto& pa = core.paths();
        const auto& pb = objects.paths();
        for (size_t f = 0; f < std::min(pa.size(), pb.size()); ++f) {
            EXPECT_EQ(pa[f].size(), pb[f].size());
            if (pa[f].size() != pb[f].size()) break;
            bool same = true;
            for (size_t i = 0; i < pa[f].size(); ++i)
                same = same && SameBits(&pa[f][i], &pb[f][i], sizeof pa[f][i]);
            if (!same) {
                std::string where;
                for (size_t i = 0; i < pa[f].size(); ++i)
                    if (!SameBits(&pa[f][i], &pb[f][i], sizeof pa[f][i]))
                        where += " " + std::to_string(i) + ": " + std::to_string(pa[f][i].x) + "," +
                                 std::to_string(pa[f][i].y) + "," + std::to_string(pa[f][i].z) + " / " +
                                 std::to_string(pb[f][i].x) + "," + std::to_string(pb[f][i].y) + "," +
                                 std::to_string(pb[f][i].z);
                ADD_FAILURE() << "positions differ after frame " << f << ":" << where;
                break;
            }
        }
        EXPECT_EQ(pa.size(), pb.size());
        EXPECT_EQ(a.events.size(), b.events.size());
        for (size_t i = 0; i < std::min(a.events.size(), b.events.size()); ++i) {
            const auto &x = a.events[i], &y = b.events[i];
            const bool same = x.e.kind == y.e.kind && x.e.ball == y.e.ball && x.e.other == y.e.other &&
                              SameBits(&x.time, &y.time, sizeof x.time) &&
                              SameBits(&x.e.point, &y.e.point, sizeof x.e.point) &&
                              SameBits(&x.e.normal, &y.e.normal, sizeof x.e.normal) &&
                              x.e.speedBefore == y.e.speedBefore && x.e.speedAfter == y.e.speedAfter &&
                              x.e.otherSpeedBefore == y.e.otherSpeedBefore &&
                              x.e.otherSpeedAfter == y.e.otherSpeedAfter;
            if (!same) {
                ADD_FAILURE() << "event " << i << " differs: " << Describe(x) << " / " << Describe(y);
                break;
            }
            pocketed += x.e.kind == U_Ball8::Event::Kind::Pocketed;
        }
        for (size_t i = 0; i < a.balls.size(); ++i) {
            EXPECT_EQ(a.balls[i].onTable, b.balls[i].onTable) << "ball " << a.balls[i].number;
            EXPECT_TRUE(SameBits(&a.balls[i].position, &b.balls[i].position, sizeof a.balls[i].position))
                << "ball " << a.balls[i].number;
        }
        // The contact lists the scoring reads.
        for (int n : {0, 16}) {
            if (U_Ball* ca = core.Ball(n)) {
                EXPECT_EQ(ca->m_HitInfo, objects.Ball(n)->m_HitInfo) << "ball " << n;
            }
        }
    }
    return pocketed;
}

TEST(SimCoreTest, ThreeCushionStrokesMatchTheObjectPath) {
    Compare(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 6);
}

TEST(SimCoreTest, FourBallStrokesMatchTheObjectPath) {
    Compare(GameType::PRACTICE_KOR_MEDIUM_BALL4, 6);
}

TEST(SimCoreTest, EightBallStrokesWithBreaksAndPocketsMatchTheObjectPath) {
    EXPECT_GT(Compare(GameType::PRACTICE_BALL8, 12), 0) << "no stroke pocketed a ball";
}

// The world clears every body's mark of having been put somewhere after a step, asleep or not;
// a core that cleared it for the awake balls only played a rack otherwise once the rack had been
// put where it lay (the match's rack, asleep at its height, then the positions of the other
// device put on it) and the break woke the balls.
TEST(SimCoreTest, ABreakFromARackJustPutWhereItLiesMatchesTheObjectPath) {
    eng::LogCapture quiet;
    const std::vector<int> order{1, 9, 2, 10, 8, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
    for (const float step : {0.0028f, 0.0038f})
        for (const float angle : {88.0f, 90.0f, 92.5f}) {
            SCOPED_TRACE("step " + std::to_string(step) + " angle " + std::to_string(angle));
            ShotSimulator::Options o;
            o.type = GameType::PRACTICE_BALL8;
            o.fixedStep = step;
            ShotSimulator core(o);
            o.objectPath = true;
            ShotSimulator objects(o);
            ShotSimulator::Result r[2];
            int k = 0;
            for (ShotSimulator* sim : {&core, &objects}) {
                sim->world().MakeCurrent();
                sim->rack().Ball8_MatchRack(order);
                for (const eng::Ref<U_Ball>& b : sim->rack().m_Balls)
                    if (b->IsActive()) b->SetPosition(b->Body()->position());
                r[k++] = sim->Shoot({.angle = angle, .spin = {0.1f, 0.2f}, .power = 1.0f});
            }
            ASSERT_EQ(r[0].events.size(), r[1].events.size());
            for (size_t i = 0; i < r[0].balls.size(); ++i) {
                EXPECT_EQ(r[0].balls[i].onTable, r[1].balls[i].onTable) << "ball " << r[0].balls[i].number;
                EXPECT_TRUE(SameBits(&r[0].balls[i].position, &r[1].balls[i].position, sizeof(eng::Vector3)))
                    << "ball " << r[0].balls[i].number;
            }
        }
}

// Strokes one after another on the table the last one left (no re-rack between): what the
// core writes back to the objects is what the next stroke starts from.
TEST(SimCoreTest, StrokesInARowFromTheTableTheLastOneLeft) {
    eng::LogCapture quiet;
    for (const GameType type : {GameType::PRACTICE_WORLD_LARGE_CUSHION3, GameType::PRACTICE_BALL8}) {
        ShotSimulator::Options o;
        o.type = type;
        o.fixedStep = 0.0038f;
        ShotSimulator core(o);
        o.objectPath = true;
        ShotSimulator objects(o);
        const std::vector<SetStroke> strokes = MakeStrokeSet(type, 8, 99);
        for (size_t k = 0; k < strokes.size(); ++k) {
            ShotSimulator::Stroke s = strokes[k].stroke;
            s.power = 0.3f + 0.08f * static_cast<float>(k % 4);
            const ShotSimulator::Result a = core.Shoot(s);
            const ShotSimulator::Result b = objects.Shoot(s);
            ASSERT_EQ(a.steps, b.steps) << GameTypeName(type) << " stroke " << k;
            ASSERT_EQ(a.events.size(), b.events.size()) << GameTypeName(type) << " stroke " << k;
            for (size_t i = 0; i < a.balls.size(); ++i)
                ASSERT_TRUE(SameBits(&a.balls[i].position, &b.balls[i].position, sizeof a.balls[i].position))
                    << GameTypeName(type) << " stroke " << k << " ball " << a.balls[i].number;
            if (!core.CueBall()->IsActive()) break; // the cue ball went down: ball in hand
        }
    }
}

// Recording a stroke only reads the table: the striker records keyframes and the other device,
// replaying, records none, so both must play the stroke to the same bits. And the keyframes
// fall on the same steps whatever the clock reads (a late match has a large clock).
TEST(SimCoreTest, TheRecorderNeitherChangesTheStrokeNorDependsOnTheClock) {
    eng::LogCapture quiet;
    const auto sameBalls = [](const SimOutcome& a, const SimOutcome& b) {
        if (a.steps != b.steps || a.state.balls.size() != b.state.balls.size()) return false;
        for (size_t i = 0; i < a.state.balls.size(); ++i) {
            const SimBall &x = a.state.balls[i], &y = b.state.balls[i];
            if (x.active != y.active || !SameBits(&x.position, &y.position, sizeof x.position) ||
                !SameBits(&x.velocity, &y.velocity, sizeof x.velocity) ||
                !SameBits(&x.vel, &y.vel, sizeof x.vel))
                return false;
        }
        return true;
    };
    for (const GameType type : {GameType::PRACTICE_BALL8, GameType::PRACTICE_WORLD_LARGE_CUSHION3}) {
        ShotSimulator::Options o;
        o.type = type;
        o.fixedStep = 0.0028f;
        ShotSimulator sim(o);
        ASSERT_TRUE(sim.ok());
        SimCore core;
        SimOutcome recorded, silent, late;
        int withKeyframes = 0;
        const std::vector<SetStroke> strokes = MakeStrokeSet(type, 6, 20270102);
        for (size_t k = 0; k < strokes.size(); ++k) {
            ASSERT_TRUE(SetUpStroke(sim, strokes[k])) << k;
            SimState state;
            SimStroke stroke;
            ASSERT_TRUE(sim.PrepareCore(strokes[k].stroke, state, stroke)) << k;
            state.recording = true;
            core.Simulate(state, sim.Table(), stroke, recorded);
            state.recording = false;
            core.Simulate(state, sim.Table(), stroke, silent);
            state.recording = true;
            state.time += 4321.0;
            state.stepCount += 1543250;
            state.keyframeStep += 1543250;
            core.Simulate(state, sim.Table(), stroke, late);
            const std::string what = std::string(GameTypeName(type)) + " stroke " + std::to_string(k);
            EXPECT_TRUE(silent.keyframes.empty()) << what;
            EXPECT_TRUE(sameBalls(recorded, silent)) << what << ": recording changed the stroke";
            EXPECT_TRUE(sameBalls(recorded, late)) << what << ": the clock changed the stroke";
            ASSERT_EQ(recorded.keyframes.size(), late.keyframes.size()) << what;
            for (size_t i = 0; i < recorded.keyframes.size(); ++i) {
                const SimKeyframe &a = recorded.keyframes[i], &b = late.keyframes[i];
                EXPECT_EQ(a.time, b.time) << what << " keyframe " << i;
                ASSERT_EQ(a.balls.size(), b.balls.size()) << what << " keyframe " << i;
                for (size_t j = 0; j < a.balls.size(); ++j)
                    EXPECT_TRUE(
                        SameBits(&a.balls[j].position, &b.balls[j].position, sizeof a.balls[j].position) &&
                        SameBits(&a.balls[j].velocity, &b.balls[j].velocity, sizeof a.balls[j].velocity))
                        << what << " keyframe " << i << " ball " << j;
            }
            withKeyframes += recorded.keyframes.size() > 1;
        }
        EXPECT_GT(withKeyframes, 0) << GameTypeName(type) << ": no stroke took more than one keyframe";
    }
}

} // namespace
