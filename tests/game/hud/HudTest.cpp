// The HUD's turn controls: practice statistics, the bottom controller and its banner, the
// cut/follow slider, the spin control under the pointer, and the tray.
#include "game/hud/U_HUD.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/ui/Slider.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/hud/U_Tray.h"
#include "game/hud/U_UI_Aim.h"
#include "game/online/U_Photon.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/util/DS_Tools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

class Hud : public testing::Test {
protected:
    void Open(GameType type) {
        d = std::make_unique<PracticeDriver>(PracticeDriver::Options::For(type, 3));
        ASSERT_TRUE(d->Start()) << d->error();
        hud = U_HUD::S();
    }
    practice_test::QuietLog quiet;
    std::unique_ptr<PracticeDriver> d;
    U_HUD* hud = nullptr;
};

TEST_F(Hud, PracticeStatistics) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    struct Step {
        bool point;
        int inning, points;
        const char* average;
    } steps[] = {
        {true, 1, 1, "1.00"},  // a first shot that scores
        {false, 2, 1, "1.00"}, // a miss: the average is taken before the inning moves on
        {true, 2, 2, "1.00"},  // 2 / 2
        {true, 2, 3, "1.50"},  {false, 3, 3, "1.50"},
    };
    for (const Step& s : steps) {
        hud->Update_Single(s.point);
        EXPECT_EQ(hud->m_Single_cInning, s.inning);
        EXPECT_EQ(hud->m_Single_cCushion, s.points);
        EXPECT_EQ(hud->m_Single_Average->text(), s.average);
        EXPECT_EQ(hud->m_Single_Inning->text(), std::to_string(s.inning));
        EXPECT_EQ(hud->m_Single_Cushion->text(), std::to_string(s.points));
    }
}

TEST_F(Hud, BottomControllerAndBanner) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    ASSERT_TRUE(hud->IsShowBottomController());
    Vector3 origin = hud->m_PivotBottomController->localPosition();
    hud->ShowBottomController(false);
    EXPECT_FALSE(hud->IsShowBottomController()) << "practice always shows the banner in its place";
    EXPECT_EQ(hud->m_PivotBottomController->localPosition().y, -1000);
    EXPECT_TRUE(hud->m_Banner->activeSelf());
    EXPECT_TRUE(hud->m_BtnCameraOtherTurn->activeSelf());
    hud->ShowBottomController(true);
    EXPECT_EQ(hud->m_PivotBottomController->localPosition(), origin);
    EXPECT_FALSE(hud->m_Banner->activeSelf());

    // A friendly match with no remote settings reads a banner setting of 0: the controller stays.
    U_State* s = d->state();
    s->m_NetworkGamePlaying = true;
    s->m_SingleGame = false;
    U_Photon::S()->m_GameType.m_Friendly = true;
    hud->ShowBottomController(false);
    EXPECT_TRUE(hud->IsShowBottomController());
    EXPECT_FALSE(hud->m_Banner->activeSelf());
}

TEST_F(Hud, CutFollowSliderAndItsReset) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    EXPECT_FLOAT_EQ(hud->m_CutFollow, 0.5f);
    hud->m_ThrowSlider->SetValue(0.8f);
    EXPECT_FLOAT_EQ(hud->m_CutFollow, 0.8f);
    ASSERT_TRUE(d->TapButton("Pivot_Bottom/Btn_ThrowReset"));
    EXPECT_FLOAT_EQ(hud->m_ThrowSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(hud->m_CutFollow, 0.5f);
}

TEST_F(Hud, SpinControlUnderThePointer) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_UI_Aim* aim = U_UI_Aim::S();
    Vector3 centre = DS_Tools::GetUIWorldToScreenPoint(aim->transform()->position());
    float pixelsPerUnit = 1 / DS_Tools::S()->ScreenRate();
    // Drag from the centre to far past the rim, up and right: the marker stays on the rim.
    d->headless().PointerDown({centre.x, centre.y});
    d->Frames(1);
    d->headless().PointerMove({centre.x + 300 * pixelsPerUnit, centre.y + 300 * pixelsPerUnit});
    d->Frames(1);
    EXPECT_TRUE(aim->m_AimBig->activeSelf()) << "the enlarged control shows while dragging";
    Vector2 a = aim->GetAim();
    EXPECT_NEAR(std::sqrt(a.x * a.x + a.y * a.y), 1, 1e-4f);
    EXPECT_NEAR(a.x, a.y, 1e-4f);
    // Inside the rim the marker follows the pointer.
    d->headless().PointerMove({centre.x + 15 * pixelsPerUnit, centre.y - 7.5f * pixelsPerUnit});
    d->Frames(1);
    EXPECT_NEAR(aim->GetAim().x, 15 / 37.5f, 1e-3f);
    EXPECT_NEAR(aim->GetAim().y, -7.5f / 37.5f, 1e-3f);
    d->headless().PointerUp({centre.x, centre.y});
    d->Frames(1);
    EXPECT_FALSE(aim->m_AimBig->activeSelf());
    EXPECT_NEAR(aim->m_CueModel->localPosition().x, 15 * aim->m_Rate, 1e-3f) << "the cue model follows";

    // The middle button steps through up, right, down, left, centre.
    const Vector2 presets[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 0}, {0, 1}};
    for (Vector2 p : presets) {
        d->headless().PointerDown({centre.x, centre.y}, 2);
        d->Frames(1);
        d->headless().PointerUp({centre.x, centre.y}, 2);
        d->Frames(1);
        EXPECT_NEAR(aim->GetAim().x, p.x, 1e-5f);
        EXPECT_NEAR(aim->GetAim().y, p.y, 1e-5f);
    }
    aim->ResetAim();
    EXPECT_EQ(aim->presetIndex(), -1);
    EXPECT_EQ(aim->GetAim().x, 0);
}

TEST_F(Hud, TrayFollowsTheListItIsGiven) {
    Open(GameType::PRACTICE_BALL8);
    U_Tray* tray = U_Tray::S();
    ASSERT_NE(tray, nullptr) << "the tray stays on the eight-ball table";
    tray->Clear();
    tray->CreateBall(3);
    tray->CreateBall(3);
    EXPECT_EQ(tray->Numbers(), std::vector<int>{3});
    tray->UpdateBalls({3, 16, 9, 12});
    EXPECT_EQ(tray->Numbers(), (std::vector<int>{3, 9, 12})) << "the cue ball gets no new place";
    tray->UpdateBalls({5});
    EXPECT_EQ(tray->Numbers(), std::vector<int>{5});
    tray->Remove(5);
    EXPECT_TRUE(tray->Numbers().empty());
    tray->UpdateBalls({1, 2});
    tray->UpdateBalls({});
    EXPECT_TRUE(tray->Numbers().empty());
}

TEST_F(Hud, TrayLeavesTheCaromTables) {
    Open(GameType::PRACTICE_KOR_MEDIUM_BALL4);
    EXPECT_EQ(U_Tray::S(), nullptr);
}

} // namespace

namespace {

// Aiming in the top view: a press on the table turns the cue to point at the touched point,
// the middle button snaps the heading to the next 45 degrees, and "SetAngle" turns at once.
TEST_F(Hud, TopViewAimingFollowsTheTouch) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_Cue* cue = U_Cue::S();
    U_CueCtrlType2* aim = U_CueCtrlType2::S();
    Vector3 ball = cue->m_Target->transform()->position();
    Vector3 at = d->ScreenOf(ball + Vector3{0, 0, 5}); // straight along +z from the cue ball
    d->headless().PointerDown({at.x, at.y});
    d->Frames(1);
    d->headless().PointerUp({at.x, at.y});
    d->Frames(60);
    EXPECT_NEAR(aim->m_TargetY, 0, 0.5f);
    float heading = cue->GetAngle();
    EXPECT_TRUE(heading < 0.6f || heading > 359.4f) << heading << ": eased to the target";

    cue->gameObject()->SendMessage("SetAngle", 50.0f);
    EXPECT_NEAR(cue->GetAngle(), 50, 1e-3f) << "at once";
    d->headless().PointerDown({at.x, at.y}, 2);
    d->Frames(1);
    d->headless().PointerUp({at.x, at.y}, 2);
    d->Frames(1);
    EXPECT_NEAR(aim->m_TargetY, 90, 1e-3f) << "50 snaps to 90";

    // A press on a HUD button is not a touch on the table.
    aim->SetAngle(10);
    ASSERT_TRUE(d->TapButton("Pivot_Bottom/Btn_ThrowReset"));
    EXPECT_NEAR(aim->m_TargetY, 10, 1e-3f);
}

} // namespace
