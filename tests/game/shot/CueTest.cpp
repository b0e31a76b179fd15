// The cue: power and spin of the stroke, refused strokes, what the stroke records of the
// predicted first contact, the replayed stroke, and the result task when the balls move again.
#include "game/shot/U_Cue.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Localization.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_Popup_Ready.h"
#include "game/hud/U_UI_Aim.h"
#include "game/menus/U_Toast.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_BallRec.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class Cue : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(d.Start()) << d.error();
        cue = U_Cue::S();
        hud = U_HUD::S();
        state = d.state();
    }
    practice_test::QuietLog quiet;
    PracticeDriver d{PracticeDriver::Options::For(GameType::PRACTICE_WORLD_LARGE_CUSHION3)};
    U_Cue* cue = nullptr;
    U_HUD* hud = nullptr;
    U_State* state = nullptr;
};

TEST_F(Cue, PowerFromTheHud) {
    struct Case {
        float shotPower, itemPower, speed;
    } cases[] = {
        {0, 1, 0.016f * 60},                             // a stroke at power 0 is played at the least power
        {0.5f, 1, 30},           {1, 1, 60}, {1, 2, 70}, // a stronger cue item
        {0.01f, 1, 0.016f * 60},
    };
    for (const Case& c : cases) {
        hud->m_ShotPower = c.shotPower;
        BALL::S()->m_IA_Power = c.itemPower;
        cue->CalPower();
        EXPECT_FLOAT_EQ(cue->m_Power, c.speed) << c.shotPower << " " << c.itemPower;
        EXPECT_GE(hud->m_ShotPower, 0.016f) << "the HUD's value is raised too";
    }
}

TEST_F(Cue, SpinItemBoost) {
    struct Case {
        float item, factor;
    } cases[] = {{1, 1.15f}, {0, 1}, {2, 1.3f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(d.Ready());
        BALL::S()->m_IA_Spin = c.item;
        U_UI_Aim::S()->SetAim({0.5f * 37.5f, -0.25f * 37.5f, 0});
        hud->m_ShotPower = 0.2f;
        cue->Shot();
        EXPECT_NEAR(cue->m_Spin.x, 0.5f * c.factor, 1e-5f) << c.item;
        EXPECT_NEAR(cue->m_Spin.y, -0.25f * c.factor, 1e-5f) << c.item;
        ASSERT_TRUE(d.RunUntil([&] { return d.Ready(); }, 60));
    }
}

TEST_F(Cue, RefusedStrokesChangeNothing) {
    U_Ball* white = T_BallPosition::S()->m_Balls[0];
    U_BallRec* rec = U_BallRec::S();
    float shotTime = rec->m_ShotTime;
    hud->m_ShotPower = 0.5f;

    state->m_CanShot = false;
    cue->Shot();
    EXPECT_TRUE(state->m_StrokeReady);
    EXPECT_EQ(white->Body()->velocity().Magnitude(), 0.0f);
    EXPECT_EQ(rec->m_ShotTime, shotTime);

    state->m_CanShot = true;
    U_Popup_Ready::S()->Show();
    cue->Shot();
    EXPECT_TRUE(state->m_CanShot && state->m_StrokeReady);
    EXPECT_EQ(white->Body()->velocity().Magnitude(), 0.0f);
    EXPECT_EQ(rec->m_ShotTime, shotTime);
    U_Popup_Ready::S()->HideImmediate();
    cue->Shot();
    EXPECT_FALSE(state->m_CanShot || state->m_StrokeReady);
    EXPECT_GT(white->Body()->velocity().Magnitude(), 1.0f);
}

TEST_F(Cue, StrokeRecordsThePredictedFirstContact) {
    U_BallRec* rec = U_BallRec::S();
    U_BallHitPoint* guide = U_BallHitPoint::S();
    // At the red ball: its number, the guide's normal and point.
    cue->gameObject()->SendMessage("SetAngle", 83.0f);
    d.Frames(1);
    RaycastHit hit = guide->GetRaycastHit();
    ASSERT_NE(hit.collider, nullptr);
    hud->m_ShotPower = 0.3f;
    cue->Shot();
    EXPECT_EQ(rec->m_FirstHitBallNumber, 20);
    EXPECT_EQ(rec->m_FirstHitNormal, hit.normal);
    EXPECT_EQ(rec->m_FirstHitPoint, hit.point);
    EXPECT_TRUE(U_Ball8::S()->m_FirstHit || U_Ball8::S()->m_FirstHitBallNumber == 20);
    ASSERT_TRUE(d.RunUntil([&] { return d.Ready(); }, 60));

    // A guide that sees nothing: ball 0, zero normal and point.
    guide->m_Mask = 0;
    cue->gameObject()->SendMessage("SetAngle", 10.0f);
    d.Frames(1);
    EXPECT_EQ(guide->m_IdxHit, -1);
    EXPECT_EQ(guide->GetRaycastHit().collider, nullptr);
    cue->Shot();
    EXPECT_EQ(rec->m_FirstHitBallNumber, 0);
    EXPECT_EQ(rec->m_FirstHitNormal, Vector3{});
    EXPECT_EQ(rec->m_FirstHitPoint, Vector3{});
}

TEST_F(Cue, ReplayedStrokeLeavesTheTurnAlone) {
    U_Ball8* b8 = U_Ball8::S();
    int shots = b8->m_Ball8_ShotCount;
    state->m_CanShot = false;
    cue->ShotReplay(83, {0.2f, 0.1f}, 25);
    EXPECT_FALSE(state->m_CanShot);
    EXPECT_FALSE(state->m_StrokeReady);
    EXPECT_EQ(b8->m_Ball8_ShotCount, shots);
    EXPECT_FLOAT_EQ(cue->m_Power, 25);
    EXPECT_FLOAT_EQ(cue->m_Spin.x, 0.2f) << "no item boost again";
    EXPECT_GT(T_BallPosition::S()->m_Balls[0]->Body()->velocity().Magnitude(), 20.0f);
}

// The balls start moving again during the 0.1 s wait of the result task: the task lets go of
// its handle without closing the turn, and the next standstill closes it.
TEST_F(Cue, ResultTaskRunsAgainWhenTheBallsMoveDuringItsWait) {
    hud->m_ShotPower = 0.25f;
    cue->gameObject()->SendMessage("SetAngle", 180.0f);
    cue->Shot();
    ASSERT_TRUE(d.RunUntil([&] { return static_cast<bool>(cue->m_IE_ProcResult); }, 60))
        << "the first standstill";
    EXPECT_FALSE(state->m_StrokeReady);
    U_Ball* red = T_BallPosition::S()->m_Balls[2];
    red->SetVelocity({0, 0, 3}); // a push during the wait
    d.Frames(8);
    EXPECT_FALSE(state->m_StrokeReady) << "not closed while the balls move";
    EXPECT_EQ(cue->m_ResultCount, 0);
    ASSERT_TRUE(d.RunUntil([&] { return state->m_StrokeReady; }, 60)) << "closed at the next standstill";
    d.Frames(2);
    EXPECT_EQ(cue->m_ResultCount, 1) << "judged once";
    EXPECT_TRUE(state->m_CanShot);
}

} // namespace

namespace {

// A four-ball practice game is outside the final three-cushion phase: its points run up with
// the "POINT" toast (its game type has the single-game win point, not 0).
TEST(CueFourBall, PracticePointsRunWithThePointToast) {
    practice_test::QuietLog quiet;
    PracticeDriver d(PracticeDriver::Options::For(GameType::PRACTICE_KOR_MEDIUM_BALL4));
    ASSERT_TRUE(d.Start()) << d.error();
    U_Cue* cue = U_Cue::S();
    ASSERT_TRUE(cue->m_Target);
    for (int run = 1; run <= 2; ++run) {
        cue->m_Target->m_HitInfo = {20, 30}; // both reds, no cushion: a direct point
        cue->CheckCushionScore();
        EXPECT_EQ(cue->m_LastResult, CUSHION::DIRECT);
        EXPECT_EQ(d.state()->m_Ball4_Point, run);
        ASSERT_TRUE(U_Toast::S()->m_Show);
        if (run == 1) {
            EXPECT_EQ(U_Toast::S()->m_Msg->text(), "1 " + eng::Localization::Get("POINT"));
        }
    }
}

} // namespace
