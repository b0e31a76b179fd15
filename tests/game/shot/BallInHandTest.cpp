// Ball in hand through the touch: the eight-ball head string before the break, a release
// over another ball, a tap while overlapping, the opponent's glide, and the carom placement's
// height and limits.
#include "game/shot/U_BallDrag.h"
#include "game/shot/U_BallDrag_Ball8.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/hud/U_HUD.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <gtest/gtest.h>

using namespace eng;
using practice_test::PlaceBall;

namespace {

// Runs ball placement in real practice games, feeding pointer input through PracticeDriver and
// reading back ball positions and singletons. The eight-ball fixture starts a rack whose cue ball
// is already in hand; its tests then set the shot count, ball positions or turn flags directly and
// run frames so that the drag code reacts. The carom test has no such start: it must enter
// placement by a button, drag while placement is on, and leave by another button. Expected limits
// are computed from the table's own D_MapBox, not from fixed numbers.
class EightBallInHand : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(d.Start()) << d.error();
        b8 = U_Ball8::S();
        box = D_MapBox::S();
        ASSERT_TRUE(d.BallInHand()) << "a practice rack starts with the cue ball in hand";
    }
    practice_test::QuietLog quiet;
    PracticeDriver d{PracticeDriver::Options::For(GameType::PRACTICE_BALL8, 5)};
    U_Ball8* b8 = nullptr;
    D_MapBox* box = nullptr;
};

TEST_F(EightBallInHand, BehindTheHeadStringUntilTheBreak) {
    // The table is centred on x = 0, so a quarter of its length is halfway between the left
    // cushion and the centre; with a length of 20 the line is at x = -5. The drag to x = 0 lies
    // beyond it and is held at the line, while z stays free.
    float headString = -box->m_BoxSize.x / 4;
    ASSERT_TRUE(d.DragCueBall({0, 0, 2}));
    Vector3 p = d.cueBall()->transform()->position();
    EXPECT_FLOAT_EQ(p.x, headString);
    EXPECT_NEAR(p.z, 2, 0.05f);
    EXPECT_FLOAT_EQ(p.y, 0.2557f);
    EXPECT_TRUE(d.BallInHand()) << "a drag does not end the placement";

    // After the break the whole table is open (limits inside the cushions).
    b8->m_Ball8_ShotCount = 1;
    float limitX = box->m_BoxSize.x / 2 - box->m_Radius / 2;
    ASSERT_TRUE(d.DragCueBall({100, 0, 2}));
    EXPECT_FLOAT_EQ(d.cueBall()->transform()->position().x, limitX);
}

TEST_F(EightBallInHand, ReleaseOverABallGoesBackToTheLastClearPoint) {
    b8->m_Ball8_ShotCount = 1;
    U_Ball* other = T_BallPosition::S()->m_Balls[0];
    PlaceBall(other, -2, 3);
    U_Ball* cue = d.cueBall();
    // Both balls share z = 3, so the drag runs straight along x and the last clear point must lie
    // on the near side, at x below -2.
    PlaceBall(cue, -6, 3);
    d.Frames(1);
    ASSERT_TRUE(d.DragCueBall({-2, 0, 3}));
    Vector3 p = cue->transform()->position();
    // Touching balls have their centres two radii apart; anything closer is an overlap.
    float reach = 2 * BALL::S()->m_Ball3DRadius();
    EXPECT_GT((p - other->transform()->position()).Magnitude(), reach) << "not left on top of the other ball";
    EXPECT_LT(p.x, -2) << "back on the way it came";
    EXPECT_FALSE(U_BallDrag_Ball8::S()->IsCollide());
}

TEST_F(EightBallInHand, TapWhileOverlappingNeitherAimsNorCloses) {
    b8->m_Ball8_ShotCount = 1;
    U_Ball* other = T_BallPosition::S()->m_Balls[0];
    U_Ball* cue = d.cueBall();
    PlaceBall(other, -4, 0);
    PlaceBall(cue, -4.3f, 0); // overlapping
    d.Frames(1);
    U_HUD* hud = U_HUD::S();
    // An arbitrary marker: if the refused tap had set a new aim, this value would have been
    // overwritten.
    hud->m_bkTargetY = 33;
    ASSERT_TRUE(U_BallDrag_Ball8::S()->IsCollide());
    d.TapTable({5, 0, -4});
    EXPECT_TRUE(d.BallInHand());
    EXPECT_FLOAT_EQ(hud->m_bkTargetY, 33);

    // Clear: the tap aims at the tapped point and ends the placement.
    PlaceBall(cue, -8, 0);
    d.Frames(1);
    d.TapTable({-8, 0, 5});
    EXPECT_FALSE(d.BallInHand());
    EXPECT_NEAR(U_CueCtrlType2::S()->m_TargetY, 0, 0.5f) << "aimed along +z at the tapped point";
    EXPECT_TRUE(b8->m_BallMove2_Ball8) << "it may still be reopened before the stroke";

    // A touch on the cue ball reopens it.
    d.TapTable(cue->transform()->position());
    EXPECT_TRUE(d.BallInHand());
}

TEST_F(EightBallInHand, TheOpponentsCueBallGlidesToTheReceivedPosition) {
    U_State* s = d.state();
    // Both flags are cleared together, because a difference between them counts as a turn change
    // still to be acted upon.
    s->m_MyTurn = s->m_oMyTurn = false;
    U_Ball* cue = d.cueBall();
    Vector3 start = cue->transform()->position();
    Vector3 goal = start + Vector3{4, 0, 0};
    U_BallDrag_Ball8::S()->m_NetPos = goal;
    d.Frames(1);
    // Read after the frame, so it is the step that frame used. At 1/60 s the share is 8/60 =
    // 0.133, and the ball moves 0.533 of the 4 units.
    float dt = Time::deltaTime();
    Vector3 once = cue->transform()->position();
    EXPECT_NEAR(once.x, start.x + 4 * std::min(8 * dt, 1.0f), 1e-3f) << "8 x frame time of the way per frame";
    // Each frame leaves about 0.867 of the remaining way, so after 61 frames under 0.001 of the 4
    // units is left.
    d.Frames(60);
    EXPECT_NEAR(cue->transform()->position().x, goal.x, 1e-2f);
}

TEST(CaromBallInHand, DraggedBallStaysAtRestHeightInsideTheTable) {
    practice_test::QuietLog quiet;
    PracticeDriver d(PracticeDriver::Options::For(GameType::PRACTICE_KOR_MEDIUM_BALL4));
    ASSERT_TRUE(d.Start()) << d.error();
    U_State* s = d.state();
    ASSERT_TRUE(d.TapButton("Pivot_RT/Btn_BallMove"));
    ASSERT_TRUE(s->m_BallMove);
    EXPECT_FALSE(U_Cue::S()->IsCueShown());
    D_MapBox* box = D_MapBox::S();
    U_Ball* red = T_BallPosition::S()->m_Balls[2];
    Vector3 from = d.ScreenOf(red->transform()->position());
    Vector3 to = d.ScreenOf({100, 0, -100}); // far outside the table
    d.headless().PointerDown({from.x, from.y});
    d.Frames(1);
    ASSERT_TRUE(U_BallDrag::S()->m_Target) << "picked up";
    d.headless().PointerMove({to.x, to.y});
    d.Frames(2);
    Vector3 p = red->transform()->position();
    EXPECT_FLOAT_EQ(p.x, box->m_BoxSize.x / 2 - box->m_Radius / 2);
    // Each axis is limited by itself, so a point far off in both ends in the corner at +x, -z.
    EXPECT_FLOAT_EQ(p.z, -(box->m_BoxSize.z / 2 - box->m_Radius / 2));
    EXPECT_FLOAT_EQ(p.y, box->m_Radius / 2);
    d.headless().PointerUp({to.x, to.y});
    d.Frames(40);
    EXPECT_FALSE(U_BallDrag::S()->m_Target);

    ASSERT_TRUE(d.TapButton("Pivot_RT/Btn_BallDone"));
    EXPECT_FALSE(s->m_BallMove);
    d.Frames(2);
    EXPECT_TRUE(U_Cue::S()->IsCueShown());
}

} // namespace
