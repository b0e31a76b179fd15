// The cameras: the top view's scale by the screen's aspect, the view button's choice, and the
// real view's moves (at once while aiming, a tween during a shot, no tween for a hair's move).
#include "game/camera/U_CameraSelector.h"

#include "../../game/PracticeTestSupport.h"
#include "game/camera/U_RealviewCamera.h"
#include "game/camera/U_SmoothLookAt.h"
#include "game/camera/U_TopviewCamera.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/U_Ball.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(TopviewCamera, ScaleAndSizeByAspect) {
    const std::vector<float> s = {1.0f, 1.2f, 1.5f, 2.0f};
    struct Case {
        float aspect, scale;
    } cases[] = {
        {1.0f, 1.0f},                                          // up to 4:3, the first step
        {16.0f / 9, 1.2f},                                     // the second at 16:9
        {2.0f, 1.2f + 0.3f * (2.0f - 16.0f / 9) / 0.6666666f}, // between 16:9 and 22:9
        {3.5f, 2.0f},                                          // far past 22:9, held at the last
    };
    for (const Case& c : cases)
        EXPECT_NEAR(U_TopviewCamera::ScaleAt(s, c.aspect), c.scale, 1e-4f) << c.aspect;
    // A short list repeats its last value.
    EXPECT_NEAR(U_TopviewCamera::ScaleAt({1.25f, 1.25f}, 3.0f), 1.25f, 1e-6f);

    U_TopviewCamera top; // m_SizeUnit 1
    float scale = U_TopviewCamera::ScaleAt(s, 2.0f);
    // At aspect 2.0 the size widens by the wide-screen factor x (2 / (16/9) - 1) = 0.125.
    EXPECT_NEAR(top.SizeAt(2.0f, scale), (1920.0f / 1080) / 2.0f * (scale + 0.125f), 1e-4f);
}

class Cameras : public testing::Test {
protected:
    void SetUp() override {
        d = std::make_unique<PracticeDriver>(
            PracticeDriver::Options::For(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 3));
        ASSERT_TRUE(d->Start()) << d->error();
        cam = U_CameraSelector::S();
        real = U_RealviewCamera::S();
    }
    practice_test::QuietLog quiet;
    std::unique_ptr<PracticeDriver> d;
    U_CameraSelector* cam = nullptr;
    U_RealviewCamera* real = nullptr;
};

TEST_F(Cameras, ToggleWhileBallsMoveGivesTheAutomaticView) {
    ASSERT_TRUE(cam->IsTopView());
    d->state()->m_StrokeReady = false; // the balls run
    cam->Toggle();
    EXPECT_EQ(cam->m_View, U_CameraSelector::VIEW::CAM_AUTO);
    cam->Toggle();
    EXPECT_TRUE(cam->IsTopView());
    d->state()->m_StrokeReady = true;
    cam->Toggle();
    EXPECT_EQ(cam->m_View, U_CameraSelector::VIEW::REAL);
    EXPECT_EQ(cam->GetCurrentCamera(), real->m_Camera.Get());
}

TEST_F(Cameras, TheCameraButtonSwitchesTheViewUnlessTheBallIsInHand) {
    ASSERT_TRUE(cam->IsTopView());
    ASSERT_TRUE(d->TapButton("Pivot_RT/Btn_Camera"));
    EXPECT_EQ(cam->m_View, U_CameraSelector::VIEW::REAL);
    ASSERT_TRUE(d->TapButton("Pivot_RT/Btn_Camera"));
    EXPECT_TRUE(cam->IsTopView());
    d->state()->m_BallMove = true; // placing the cue ball: the top view stays
    ASSERT_TRUE(d->TapButton("Pivot_RT/Btn_Camera"));
    EXPECT_TRUE(cam->IsTopView());
}

TEST_F(Cameras, RealViewJumpsWhileAimingAndTweensAtTheShot) {
    cam->Select(U_CameraSelector::VIEW::REAL, true);
    EXPECT_FALSE(real->m_Tweener->isPlaying());
    EXPECT_LT((real->transform()->position() - cam->m_Dummy_Eye->position()).Magnitude(), 1e-4f)
        << "placed at the eye at once";
    cam->Select(U_CameraSelector::VIEW::CAM_AUTO, false);
    EXPECT_TRUE(real->m_Tweener->isPlaying()) << "the shot's view is reached by a tween";
    EXPECT_TRUE(real->IsPlaying());

    // A move shorter than the square root of 0.001 is not tweened: the rig follows the point.
    d->Frames(120);
    ASSERT_FALSE(real->m_Tweener->isPlaying());
    eng::Transform* pos = cam->NearestViewpoint();
    ASSERT_NE(pos, nullptr);
    Vector3 near = real->transform()->position() + Vector3{0.01f, 0, 0};
    real->SetPosLookAt(true, pos, near, nullptr, 2);
    EXPECT_FALSE(real->m_Tweener->isPlaying());
}

TEST_F(Cameras, TheShotViewLooksFromTheCueBallToTheTableCentre) {
    Vector3 ball = U_Cue::S()->m_Target->transform()->position();
    cam->Select(U_CameraSelector::VIEW::CAM_AUTO, false);
    eng::Transform* centre = cam->m_CenterPos.Get();
    EXPECT_NEAR(centre->position().x, ball.x, 1e-4f) << "the point starts on the cue ball";
    EXPECT_NEAR(centre->position().z, ball.z, 1e-4f);
    EXPECT_EQ(real->m_SmoothLookAt->m_Target.Get(), centre);
    d->Frames(600);
    EXPECT_NEAR(centre->position().x, 0, 1e-3f) << "and drifts to the centre";
    EXPECT_NEAR(centre->position().z, 0, 1e-3f);
    // At rest the look-at locks onto its target and stops smoothing.
    EXPECT_FALSE(real->m_SmoothLookAt->m_Smooth);
    Vector3 towards = (centre->position() - real->transform()->position()).Normalized();
    EXPECT_GT(Vector3::Dot(real->transform()->forward(), towards), 0.9999f);
}

} // namespace
