#include "game/bot/BotTable.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/shot/U_BallRec.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bot::BotTable;
using bot::Discipline;

// The final positions as the other device reads them: a ball off the table at y = -1000 (its x
// and z kept), the eight-ball cue ball that went down at the centre spot; put back, the same
// positions come out, and a stroke from there is the same to the bit on another table.
TEST(BotTable, FinalPositionsRoundTripAndReplayAlike) {
    eng::LogCapture log;
    for (Discipline d : {Discipline::Cushion3, Discipline::Ball8}) {
        BotTable a(d), b(d);
        ASSERT_TRUE(a.ok() && b.ok());
        a.Rack();
        b.Rack();
        bot::BallPositions p = a.Positions();
        const size_t cue = d == Discipline::Ball8 ? p.size() - 1 : 0;
        const size_t gone = d == Discipline::Ball8 ? 0 : 2; // a red, or the rack's first ball
        p[gone].y = -1000;
        p[cue].x -= 1.5f; // the cue ball moved off its spot
        ASSERT_TRUE(b.Apply(p));
        const bot::BallPositions back = b.Positions();
        EXPECT_EQ(back[gone].y, -1000);
        EXPECT_EQ(back[gone].x, p[gone].x);
        EXPECT_EQ(back[cue].x, p[cue].x);
        EXPECT_FALSE(b.Apply(bot::BallPositions(p.begin(), p.end() - 1))); // not this rack's count

        ASSERT_TRUE(a.Apply(back));
        EXPECT_TRUE(bot::BitIdentical(a.Positions(), b.Positions()));
        const bot::Stroke s{.angle = 80, .spin = {0.2f, -0.1f}, .power = 0.9f, .cutFollow = 0.5f};
        const int cueNumber = d == Discipline::Ball8 ? ball8::kCueBall : 0;
        a.Play(s, cueNumber, {});
        b.Play(s, cueNumber, {});
        EXPECT_TRUE(bot::BitIdentical(a.Positions(), b.Positions()));
    }
    // The eight-ball cue ball that went down is sent at the centre spot.
    BotTable t(Discipline::Ball8);
    bot::BallPositions p = t.Positions();
    p.back().y = -1000;
    ASSERT_TRUE(t.Apply(p));
    const eng::Vector3 at = t.Positions().back();
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.z, 0);
    EXPECT_GT(at.y, -1000);
}

// The other device's stroke as its SHOT carries it (what the cue played, as the recorder keeps
// it, and the physics step), replayed from the table as it lay before: the striker's table to
// the bit, in the order the balls were given.
TEST(TrialTable, AStrokeReplayedFromItsShotIsTheStrikersTable) {
    eng::LogCapture log;
    for (Discipline d : {Discipline::Cushion3, Discipline::Ball4, Discipline::Ball8}) {
        SCOPED_TRACE(static_cast<int>(d));
        BotTable striker(d);
        ASSERT_TRUE(striker.ok());
        striker.Rack();
        // The striker's eight-ball rack dealt from another seed than the trial table's: the
        // trial must hold the striker's numbers in the striker's slots (the stepping order).
        striker.sim().Rerack(5);
        std::vector<ShotSimulator::BallState> before = striker.sim().State();
        std::vector<bool> asleep;
        for (const eng::Ref<U_Ball>& b : striker.sim().rack().m_Balls)
            asleep.push_back(b->Body() && b->Body()->IsSleeping());
        const int cue = d == Discipline::Ball8 ? ball8::kCueBall : 0;
        striker.Play({.angle = 84, .spin = {0.3f, 0.2f}, .power = 0.8f, .cutFollow = 0.6f}, cue, {});
        striker.sim().world().MakeCurrent();
        const U_BallRec& rec = *U_BallRec::S();
        bot::TrialTable::SentStroke sent;
        sent.params = {.angle = rec.m_Angle, .spin = rec.m_Spin, .power = rec.m_Power};
        sent.cutFollow = rec.m_CutFollow;
        sent.first = {rec.m_FirstHitBallNumber, rec.m_FirstHitNormal, rec.m_FirstHitPoint};
        sent.step = eng::Time::fixedDeltaTime();
        sent.asleep = asleep;
        bot::BallPositions want = striker.Positions();
        bot::BallPositions was;
        for (const auto& b : before)
            was.push_back(b.position);
        ASSERT_FALSE(bot::BitIdentical(want, was)) << "the stroke moves balls";

        bot::TrialTable trial(d);
        EXPECT_TRUE(bot::BitIdentical(trial.Replay(before, sent, cue), want));
    }
}

} // namespace
