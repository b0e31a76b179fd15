// The stroke's set-up as values: power from the HUD and the cue item, spin boosted by the ball
// item, and what the cue ball is given at the strike.
#include "game/rules/Stroke.h"

#include <gtest/gtest.h>

namespace {

TEST(Stroke, PowerAndSpinFromTheHudAndTheItems) {
    const rules::StrokeItems defaults;
    // The floor is 0.016 of the default maximum of 60, which makes 0.96.
    EXPECT_FLOAT_EQ(rules::SetUpStroke({.angle = 0, .aim = {}, .shotPower = 0}, defaults).power, 0.016f * 60)
        << "a stroke at power 0 is played at the least power";
    EXPECT_FLOAT_EQ(rules::SetUpStroke({.angle = 0, .aim = {}, .shotPower = 0.5f}, defaults).power, 30);
    const rules::StrokeItems strongCue{.maxShotPower = 60, .iaPower = 1.3f, .iaSpin = 1};
    EXPECT_FLOAT_EQ(rules::StrokePower(1, strongCue), 63);
    const rules::StrokeParams p =
        rules::SetUpStroke({.angle = 45, .aim = {0.5f, -0.4f}, .shotPower = 1}, defaults);
    // Both spin axes are scaled by the same factor and keep their signs: 0.5 becomes 0.575 and
    // -0.4 becomes -0.46.
    EXPECT_FLOAT_EQ(p.spin.x, 0.5f * 1.15f);
    EXPECT_FLOAT_EQ(p.spin.y, -0.4f * 1.15f);
    EXPECT_FLOAT_EQ(p.angle, 45);
    // With iaSpin at 0 the spin passes through unscaled.
    const rules::StrokeItems noBallItem{.maxShotPower = 60, .iaPower = 1, .iaSpin = 0};
    EXPECT_FLOAT_EQ(rules::StrokeSpin({1, 0}, noBallItem).x, 1);
}

TEST(Stroke, TheCueBallLeavesAlongTheHeadingWithItsSpin) {
    // Heading 0 points along +z and 90 along +x, so all of the power of 20 goes into x. The z
    // component is compared with a tolerance because the cosine of 90 degrees is not exactly zero
    // in floating point.
    const rules::CueBallLaunch l =
        rules::LaunchCueBall({.angle = 90, .spin = {0.3f, -0.5f}, .power = 20}, 0.4f);
    EXPECT_NEAR(l.velocity.x, 20, 1e-4f);
    EXPECT_NEAR(l.velocity.z, 0, 1e-4f);
    EXPECT_EQ(l.velocity.y, 0);
    EXPECT_NEAR(l.rollDirection.x, 1, 1e-6f);
    EXPECT_FLOAT_EQ(l.sidePower, 0.3f);
    // Roll spin grows with power, here -0.5 * 20 * 0.4 = -4, while the side spin above is handed
    // over unscaled.
    EXPECT_FLOAT_EQ(l.rollPower, -0.5f * 20 * 0.4f) << "draw: negative roll spin";
    const rules::CueBallLaunch along = rules::LaunchCueBall({.angle = 0, .spin = {}, .power = 10}, 0.4f);
    EXPECT_NEAR(along.velocity.z, 10, 1e-4f);
    EXPECT_EQ(along.rollPower, 0);
}

} // namespace
