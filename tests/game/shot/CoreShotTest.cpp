// The striker's stroke in the table scene goes through the simulation core and is shown frame by
// frame: the same stroke ends the same whatever the screen's frame rate, the showing follows the
// core's frames with the physics world holding the balls still, what the frames set off happens
// as its time comes (balls into the tray, keyframes to the recorder), the table is written back
// at the end, and a ball put somewhere meanwhile ends the showing without a write-back.
#include "game/shot/U_CoreShot.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/math/Heading.h"
#include "engine/physics/Rigidbody.h"
#include "game/hud/U_HUD.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool SameBits(eng::Vector3 a, eng::Vector3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A practice eight-ball table, seeded, its ball in hand closed with the cue ball where it was put.
struct EightBall {
    explicit EightBall(float frameTime)
        : d([&] {
              PracticeDriver::Options o = PracticeDriver::Options::For(GameType::PRACTICE_BALL8, 11);
              o.m_FrameTime = frameTime;
              return o;
          }()) {}
    practice_test::QuietLog quiet;
    PracticeDriver d;
};

// The break, struck through the HUD's shot button; returns once the stroke has been played.
void StrikeTheBreak(PracticeDriver& d) {
    d.MakeCurrent();
    U_Ball* cue = d.cueBall();
    d.CloseBallInHand(cue->transform()->position() + eng::HeadingDirection(90) * 5.0f);
    ASSERT_TRUE(d.Ready());
    U_Cue::S()->gameObject()->SendMessage("SetAngle", 90.0f);
    U_HUD::S()->m_ShotPower = 1;
    ASSERT_TRUE(d.TapButton("Pivot_Bottom/Btn_Shot"));
    ASSERT_FALSE(U_State::S()->m_StrokeReady) << "the stroke was played";
}

} // namespace

// The screen's frame rate decided where the balls' frame work (pockets, bounds) and the rest test
// fell among the physics steps, so a device drawing at 30 frames a second ended a stroke
// otherwise than one drawing at 60. The core plays the stroke in frames of its own.
TEST(CoreShot, TheSameStrokeEndsTheSameWhateverTheScreensFrameRate) {
    struct Table {
        std::vector<eng::Vector3> at;
        std::vector<bool> on;
        std::vector<int> pocketed, hits;
    };
    std::vector<Table> tables;
    for (const float frameTime : {1.0f / 60, 1.0f / 24, 1.0f / 144}) {
        SCOPED_TRACE(frameTime);
        EightBall t(frameTime);
        ASSERT_TRUE(t.d.Start()) << t.d.error();
        StrikeTheBreak(t.d);
        ASSERT_TRUE(t.d.RunUntil([&] { return T_BallPosition::S()->IsBallStoped(); }, 60));
        Table table;
        for (U_Ball* b : T_BallPosition::S()->m_Balls) {
            table.at.push_back(b->Body()->position());
            table.on.push_back(b->IsActive());
        }
        table.pocketed = U_Ball8::S()->m_InPocketBalls;
        table.hits = t.d.cueBall()->m_HitInfo;
        tables.push_back(std::move(table));
    }
    for (size_t k = 1; k < tables.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(tables[k].pocketed, tables[0].pocketed);
        EXPECT_EQ(tables[k].hits, tables[0].hits);
        ASSERT_EQ(tables[k].at.size(), tables[0].at.size());
        for (size_t i = 0; i < tables[0].at.size(); ++i) {
            EXPECT_EQ(tables[k].on[i], tables[0].on[i]) << "ball " << i;
            EXPECT_TRUE(SameBits(tables[k].at[i], tables[0].at[i])) << "ball " << i;
        }
    }
    EXPECT_FALSE(tables[0].hits.empty()) << "the break touched nothing";
}

TEST(CoreShot, ShowsTheCoresFramesInGameTimeAndWritesBackItsTable) {
    EightBall t(1.0f / 60);
    ASSERT_TRUE(t.d.Start()) << t.d.error();
    StrikeTheBreak(t.d);
    U_CoreShot* shot = U_CoreShot::S();
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(shot->Showing());
    const SimOutcome& out = shot->Outcome();
    const std::vector<U_Ball*> balls(T_BallPosition::S()->m_Balls.begin(),
                                     T_BallPosition::S()->m_Balls.end());
    const size_t n = balls.size();
    ASSERT_GT(out.frameTimes.size(), 60u);
    ASSERT_EQ(out.poses.size(), out.frameTimes.size() * n);
    ASSERT_FALSE(out.pocketed.empty()) << "a break that pockets a ball shows the tray fill as they drop";

    size_t keyframes = 0, frame = 0;
    bool trayBeforeTheEnd = false, keyframeBeforeTheEnd = false;
    while (shot->Showing()) {
        ASSERT_FALSE(T_BallPosition::S()->IsBallStoped()) << "frame " << frame;
        t.d.Frames(1);
        ++frame;
        if (!shot->Showing()) break;
        // Every ball still on the table stands where the core's frame put it, asleep in the world.
        for (size_t i = 0; i < n; ++i) {
            if (!balls[i]->IsActive()) continue;
            const SimPose& pose = out.poses[frame * n + i];
            EXPECT_TRUE(SameBits(balls[i]->Body()->position(), pose.position))
                << "frame " << frame << " ball " << i;
            EXPECT_TRUE(balls[i]->Body()->IsSleeping());
        }
        trayBeforeTheEnd = trayBeforeTheEnd || !U_Ball8::S()->m_InPocketBalls.empty();
        keyframes = U_BallRec::S()->m_Info.size();
        keyframeBeforeTheEnd = keyframeBeforeTheEnd || keyframes > 0;
    }
    EXPECT_EQ(frame + 1, out.frameTimes.size()) << "one frame of the core per frame of the screen";
    EXPECT_TRUE(trayBeforeTheEnd);
    EXPECT_TRUE(keyframeBeforeTheEnd);
    EXPECT_EQ(U_BallRec::S()->m_Info.size(), out.keyframes.size());
    EXPECT_EQ(U_Ball8::S()->m_InPocketBalls, out.pocketed);
    for (size_t i = 0; i < n; ++i) {
        const SimBall& b = out.state.balls[i];
        EXPECT_EQ(balls[i]->IsActive(), b.active) << "ball " << i;
        if (!b.active) continue;
        EXPECT_TRUE(SameBits(balls[i]->Body()->position(), b.position)) << "ball " << i;
        EXPECT_EQ(balls[i]->m_HitInfo, b.hitInfo) << "ball " << i;
    }
    EXPECT_TRUE(T_BallPosition::S()->IsBallStoped());
    EXPECT_TRUE(t.d.RunUntil([&] { return t.d.Ready(); }, 10)) << "the turn closes";
}

TEST(CoreShot, ABallPutSomewhereWhileTheStrokeIsShownEndsTheShowingWhereItIs) {
    EightBall t(1.0f / 60);
    ASSERT_TRUE(t.d.Start()) << t.d.error();
    StrikeTheBreak(t.d);
    U_CoreShot* shot = U_CoreShot::S();
    ASSERT_TRUE(shot->Showing());
    t.d.Frames(20);
    ASSERT_TRUE(shot->Showing());
    std::vector<eng::Vector3> shown;
    for (U_Ball* b : T_BallPosition::S()->m_Balls)
        shown.push_back(b->Body()->position());
    U_Ball* cue = t.d.cueBall();
    const eng::Vector3 put = shown.back() + eng::Vector3{0, 0, 1};
    cue->SetPosition(put);
    t.d.Frames(1);
    EXPECT_FALSE(shot->Showing());
    EXPECT_FALSE(T_BallPosition::S()->m_CoreShotShowing);
    // No write-back, and nothing of the stroke moves the balls on: they stand where they were.
    t.d.Frames(30);
    EXPECT_TRUE(T_BallPosition::S()->IsBallStoped());
    const std::vector<U_Ball*> balls(T_BallPosition::S()->m_Balls.begin(),
                                     T_BallPosition::S()->m_Balls.end());
    for (size_t i = 0; i + 1 < balls.size(); ++i) {
        if (!balls[i]->IsActive()) continue;
        EXPECT_TRUE(SameBits(balls[i]->Body()->position(), shown[i])) << "ball " << i;
    }
    EXPECT_TRUE(SameBits(cue->Body()->position(), put));
}

TEST(CoreShot, TurnedOffWhileAStrokeIsShownTheTableGoesToTheStrokesEnd) {
    EightBall t(1.0f / 60);
    ASSERT_TRUE(t.d.Start()) << t.d.error();
    StrikeTheBreak(t.d);
    U_CoreShot* shot = U_CoreShot::S();
    t.d.Frames(20);
    ASSERT_TRUE(shot->Showing());
    shot->SetEnabled(false);
    EXPECT_FALSE(shot->Showing());
    const std::vector<U_Ball*> balls(T_BallPosition::S()->m_Balls.begin(),
                                     T_BallPosition::S()->m_Balls.end());
    for (size_t i = 0; i < balls.size(); ++i) {
        const SimBall& b = shot->Outcome().state.balls[i];
        EXPECT_EQ(balls[i]->IsActive(), b.active) << "ball " << i;
        if (!b.active) continue;
        EXPECT_TRUE(SameBits(balls[i]->Body()->position(), b.position)) << "ball " << i;
    }
    EXPECT_EQ(U_Ball8::S()->m_InPocketBalls, shot->Outcome().pocketed);
    EXPECT_TRUE(T_BallPosition::S()->IsBallStoped());
}
