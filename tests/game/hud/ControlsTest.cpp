// The stroke controls driven by synthetic input: the power control's pull and release, the
// three aiming schemes and their views, fine aiming, the dummy cue.
#include "game/hud/U_HUD_Shot.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/math/Heading.h"
#include "game/camera/U_CameraSelector.h"
#include "game/hud/U_CueCtrlType1.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/hud/U_CueCtrlType3.h"
#include "game/hud/U_CueDummy.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_HUD_Aiming.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/U_Ball.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace eng;

namespace {

TEST(PowerControl, PowerOfThePull) {
    U_HUD_Shot shot; // the default m_Min -0.03 and m_Factor 3
    struct Case {
        float pull, power;
    } cases[] = {
        {0, 0.03f / 1.09f}, // a tap: a very soft stroke
        {0.5f, 0.53f / 1.09f},
        {1.06f, 1}, // the full pull
        {2, 1},     // past it
    };
    for (const Case& c : cases)
        EXPECT_NEAR(shot.PowerOf(c.pull), c.power, 1e-5f) << c.pull;
}

class Controls : public testing::Test {
protected:
    void Open(GameType type) {
        d = std::make_unique<PracticeDriver>(PracticeDriver::Options::For(type, 5));
        ASSERT_TRUE(d->Start()) << d->error();
    }
    practice_test::QuietLog quiet;
    std::unique_ptr<PracticeDriver> d;
};

TEST_F(Controls, PullingThePowerControlPlaysTheStroke) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    PracticeDriver::Stroke stroke;
    stroke.m_Angle = 80;
    stroke.m_Power = 1;
    PracticeDriver::Shot shot = d->PlayByTouch(stroke);
    ASSERT_TRUE(shot.m_Struck);
    EXPECT_TRUE(shot.m_Closed);
    EXPECT_NEAR(shot.m_Heading, 80, 0.5f) << "the heading came from the touch on the table";
    // A soft pull plays a slower stroke.
    stroke.m_Power = 0.3f;
    PracticeDriver::Shot soft = d->PlayByTouch(stroke);
    ASSERT_TRUE(soft.m_Struck);
    EXPECT_LT(soft.m_Speed, shot.m_Speed * 0.5f);
}

TEST_F(Controls, TheRealViewOpensWhereTheCuePoints) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_Cue* cue = U_Cue::S();
    cue->gameObject()->SendMessage("SetAngle", 123.0f);
    d->Frames(2);
    U_CameraSelector::S()->Select(U_CameraSelector::VIEW::REAL, true); // no "SetAngle" with it
    d->Frames(30);
    EXPECT_NEAR(cue->GetAngle(), 123, 0.01f);
}

TEST_F(Controls, SchemesActOnlyInTheirView) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_Cue* cue = U_Cue::S();
    U_CameraSelector* cam = U_CameraSelector::S();
    cam->Select(U_CameraSelector::VIEW::REAL, true);
    float type2 = U_CueCtrlType2::S()->m_TargetY;
    float type1 = U_CueCtrlType1::S()->m_TargetY;
    cue->gameObject()->SendMessage("SetAngle", 33.0f);
    EXPECT_EQ(U_CueCtrlType2::S()->m_TargetY, type2) << "the top view's schemes ignore it";
    EXPECT_EQ(U_CueCtrlType1::S()->m_TargetY, type1);
    EXPECT_NEAR(U_CueCtrlType3::S()->m_Target.y, 33, 1e-4f);
    cam->Select(U_CameraSelector::VIEW::TOP, true);
    cue->gameObject()->SendMessage("SetAngle", 44.0f);
    EXPECT_NEAR(U_CueCtrlType3::S()->m_Target.y, 33, 1e-4f) << "the real view's scheme ignores it";
    EXPECT_NEAR(U_CueCtrlType2::S()->m_TargetY, 44, 1e-4f);
}

TEST_F(Controls, FineAimingHandsTheHeadingOverAndHalvesTheRealViewDrag) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_HUD* hud = U_HUD::S();
    U_CueCtrlType3* real = U_CueCtrlType3::S();
    float normal = real->DragAngle(40, 1280);
    U_CueCtrlType2::S()->SetAngle(120);
    hud->Clicked_FineTune();
    ASSERT_TRUE(d->state()->m_FineTune);
    EXPECT_TRUE(U_CueCtrlType1::S()->m_Enabled);
    EXPECT_FALSE(U_CueCtrlType2::S()->m_Enabled);
    EXPECT_NEAR(U_CueCtrlType1::S()->m_TargetY, 120, 1e-4f);
    EXPECT_TRUE(hud->m_TopFineTuneObj->activeSelf()) << "the hint of fine aiming in the top view";
    EXPECT_NEAR(real->DragAngle(40, 1280), normal / 2, 1e-5f);

    // A horizontal drag over the table turns the target by the pixels moved (the first move a
    // tenth).
    Vector3 at = d->ScreenOf({0, 0, 0});
    d->headless().PointerDown({at.x, at.y});
    d->Frames(1);
    d->headless().PointerMove({at.x + 10, at.y});
    d->Frames(1);
    d->headless().PointerMove({at.x + 30, at.y});
    d->Frames(1);
    d->headless().PointerUp({at.x + 30, at.y});
    d->Frames(1);
    EXPECT_NEAR(U_CueCtrlType1::S()->m_TargetY, 120 + 1 + 20, 1e-3f);

    hud->Clicked_FineTune();
    EXPECT_FALSE(d->state()->m_FineTune);
    EXPECT_TRUE(U_CueCtrlType2::S()->m_Enabled);
    EXPECT_NEAR(U_CueCtrlType2::S()->m_TargetY, 141, 1e-3f);
}

TEST_F(Controls, RealViewDragOrbitsWithinThePitchLimits) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_CameraSelector::S()->Select(U_CameraSelector::VIEW::REAL, true);
    U_CueCtrlType3* real = U_CueCtrlType3::S();
    d->Frames(2);
    float yaw = real->m_Target.y;
    Vector3 at{640, 400, 0}; // over the table in the real view, clear of the HUD's controls
    d->headless().PointerDown({at.x, at.y});
    d->Frames(1);
    d->headless().PointerMove({at.x + 10, at.y});
    d->Frames(1);
    d->headless().PointerMove({at.x + 110, at.y});
    d->Frames(1);
    d->headless().PointerUp({at.x + 110, at.y});
    d->Frames(1);
    // Off phones a drag to the right turns the yaw target down: the first move a tenth.
    float expected = real->DragAngle(1, 1280) + real->DragAngle(100, 1280);
    EXPECT_NEAR(yaw - real->m_Target.y, expected, 1e-3f);
    EXPECT_GT(expected, 0);

    // A long drag upwards cannot tilt past the lower limit.
    d->headless().PointerDown({at.x, at.y});
    d->Frames(1);
    for (int i = 1; i <= 10; ++i) {
        d->headless().PointerMove({at.x, at.y + 40.0f * i});
        d->Frames(1);
    }
    d->headless().PointerUp({at.x, at.y + 400});
    d->Frames(1);
    EXPECT_GE(real->m_Target.x, real->LowerPitch() - 1e-4f);
    EXPECT_LE(real->m_Target.x, real->UpperPitch() + 1e-4f);
    // The wheel moves the camera nearer, within its range.
    float distance = real->m_Distance;
    d->headless().Scroll({0, 1});
    d->Frames(1);
    EXPECT_NEAR(real->m_Distance, std::max(distance - 1, real->m_MinDist), 1e-5f);
}

TEST_F(Controls, ContactThicknessShowsWhileAimingAtABall) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_HUD_Aiming* aiming = U_HUD_Aiming::S();
    ASSERT_NE(aiming, nullptr);
    U_Cue* cue = U_Cue::S();
    // Straight at another ball: the guide predicts a contact.
    Vector3 from = cue->m_Target->transform()->position();
    Vector3 to{};
    for (U_Ball* b : d->balls())
        if (b && b != cue->m_Target.Get()) to = b->transform()->position();
    cue->gameObject()->SendMessage("SetAngle", Heading360(to - from));
    d->Frames(3);
    ASSERT_LT(U_BallHitPoint::S()->m_Thickness, 1000.0f);
    EXPECT_TRUE(aiming->m_My->gameObject()->activeSelf());
    EXPECT_TRUE(aiming->m_Other->gameObject()->activeSelf());
    EXPECT_NEAR(aiming->m_Other->transform()->localPosition().x,
                aiming->m_My->transform()->localPosition().x -
                    aiming->m_Size * U_BallHitPoint::S()->m_Thickness,
                1e-3f);
    EXPECT_FLOAT_EQ(aiming->m_My->alpha(), aiming->m_TopCamAlpha) << "the top view's alpha";
    // Not while the ball is in hand.
    d->state()->m_BallMove = true;
    d->Frames(1);
    EXPECT_FALSE(aiming->m_My->gameObject()->activeSelf());
}

TEST_F(Controls, DummyCueFollowsTheOpponentAndStrikes) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_CueDummy* dummy = U_CueDummy::S();
    dummy->SelectBall(U_Cue::S()->m_Target->transform());
    EXPECT_TRUE(dummy->IsShow());
    dummy->CueAngle(200, 0.5f);
    d->Frames(240);
    EXPECT_NEAR(dummy->transform()->localEulerAngles().y, 200, 0.5f);
    EXPECT_NEAR(dummy->m_PivotCue->localPosition().z, 0.5f * dummy->m_MaxZ, 0.05f)
        << "pulled back by the power";
    dummy->Shot();
    d->Frames(static_cast<int>(0.65f * 60));
    EXPECT_TRUE(dummy->IsShow());
    d->Frames(20);
    EXPECT_FALSE(dummy->IsShow()) << "hidden once the stroke has been struck";
    dummy->ResetCue();
    EXPECT_NEAR(dummy->transform()->localEulerAngles().y, 90, 1e-3f);
}

} // namespace
