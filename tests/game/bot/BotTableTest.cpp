#include "game/bot/BotTable.h"
#include "game/scenes/PracticeDriver.h"
#include "game/table/D_MapBox.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/shot/U_BallRec.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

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

// The stroke as SHOT carries it, from the current world's recorder just after the stroke.
bot::TrialTable::SentStroke SentByTheRecorder(std::vector<bool> asleep) {
    const U_BallRec& rec = *U_BallRec::S();
    bot::TrialTable::SentStroke sent;
    sent.params = {.angle = rec.m_Angle, .spin = rec.m_Spin, .power = rec.m_Power};
    sent.cutFollow = rec.m_CutFollow;
    sent.first = {rec.m_FirstHitBallNumber, rec.m_FirstHitNormal, rec.m_FirstHitPoint};
    sent.step = eng::Time::fixedDeltaTime();
    sent.asleep = std::move(asleep);
    return sent;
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
        const bot::TrialTable::SentStroke sent = SentByTheRecorder(asleep);
        bot::BallPositions want = striker.Positions();
        bot::BallPositions was;
        for (const auto& b : before)
            was.push_back(b.position);
        ASSERT_FALSE(bot::BitIdentical(want, was)) << "the stroke moves balls";

        bot::TrialTable trial(d);
        EXPECT_TRUE(bot::BitIdentical(trial.Replay(before, sent, cue), want));
    }
}

// A stroke played through the HUD runs inside a frame, and that frame's own work (the pocket
// reach among it) follows at once, before any physics step; a simulator strikes between
// frames. A cue ball lying within a corner pocket's reach had the pocket's free roll turned on
// before its first step on the device that struck, one frame later on the one that replayed.
TEST(TrialTable, AStrokeThroughTheHudFromWithinAPocketsReachIsTheTrialsStroke) {
    eng::LogCapture log;
    constexpr float kOff = -1000; // a ball off the table, as the positions message writes it
    PracticeDriver d(PracticeDriver::Options::For(GameType::PRACTICE_BALL8, 7));
    ASSERT_TRUE(d.Start()) << d.error();
    d.MakeCurrent();
    T_BallPosition& rack = *T_BallPosition::S();
    U_Ball* cue = d.cueBall();
    ASSERT_NE(cue, nullptr);
    const float restY = cue->Body()->position().y;
    const eng::Vector3 corner = D_MapBox::S()->GetPocketPos()[2];
    // 0.82 from the pocket's centre (its reach is 0.85), on the bed clear of the jaws.
    cue->SetPosition({corner.x - 0.532f, restY, corner.z - 0.572f});
    rack.SleepAllBalls();
    d.Frames(3);
    std::vector<ShotSimulator::BallState> before;
    std::vector<bool> asleep;
    for (U_Ball* b : rack.m_Balls) {
        before.push_back({b->m_BallNumber, b->Body()->position(), b->IsActive()});
        asleep.push_back(b->Body()->IsSleeping());
    }
    const PracticeDriver::Shot shot = d.Play({.m_Angle = 262, .m_Spin = {0.2f, -0.3f}, .m_Power = 0.55f});
    ASSERT_TRUE(shot.m_Struck);
    d.MakeCurrent();
    const bot::TrialTable::SentStroke sent = SentByTheRecorder(asleep);
    bot::BallPositions struck;
    for (U_Ball* b : rack.m_Balls)
        struck.push_back(b->IsActive() ? b->Body()->position() : eng::Vector3{0, kOff, 0});
    bot::TrialTable trial(Discipline::Ball8, GameType::PRACTICE_BALL8);
    bot::BallPositions replayed = trial.Replay(before, sent, ball8::kCueBall);
    ASSERT_EQ(replayed.size(), struck.size());
    for (size_t i = 0; i < struck.size(); ++i) {
        if (replayed[i].y <= kOff && struck[i].y <= kOff) continue;
        EXPECT_TRUE(bot::BitIdentical({replayed[i]}, {struck[i]}))
            << "ball " << before[i].number << ": " << struck[i].x << "," << struck[i].z << " struck, "
            << replayed[i].x << "," << replayed[i].z << " replayed";
    }
}

} // namespace
