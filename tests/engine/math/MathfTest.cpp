// Scalar helpers, colours and rects: the cases where an off-by-one convention would show.

#include "engine/math/Mathf.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

using eng::Mathf;

TEST(Mathf, ClampLerpAndInverseLerp) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(2, 4, 0.25f), 2.5f);
    // Lerp clamps its parameter, so -1 gives the start value. LerpUnclamped below carries on past
    // the end: 2 + (4 - 2) * 2 = 6.
    EXPECT_EQ(Mathf::Lerp(2, 4, -1), 2.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 2), 6.0f);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3.5f), 0.75f);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 9), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 2), 0.0f); // no division by zero
}

TEST(Mathf, RepeatPingPongAndDeltaAngle) {
    // Repeat wraps into the range from 0 up to, but not including, the length, for negative input
    // too: -10 becomes 350. PingPong runs up and back down over twice the length, so 370 is 10
    // past the top and gives 350, while 720 is a whole period and gives 0.
    const struct {
        float t, length, repeat, pingPong;
    } wraps[] = {{370, 360, 10, 350},
                 {-10, 360, 350, 10},
                 {720, 360, 0, 0},
                 {2.5f, 2, 0.5f, 1.5f},
                 {-0.5f, 2, 1.5f, 0.5f}};
    for (const auto& w : wraps) {
        EXPECT_FLOAT_EQ(Mathf::Repeat(w.t, w.length), w.repeat) << w.t;
        EXPECT_FLOAT_EQ(Mathf::PingPong(w.t, w.length), w.pingPong) << w.t;
    }
    // The result lies above -180 and goes up to 180 inclusive, so a half turn is +180 whichever
    // way it is asked for, even from 0 to -180. One degree further, 181, already turns the other
    // way and gives -179.
    const struct {
        float current, target, delta;
    } deltas[] = {{10, 350, -20}, {350, 10, 20},  {0, 180, 180},     {180, 0, 180}, {0, -180, 180},
                  {0, 540, 180},  {-720, 45, 45}, {90, 90.5f, 0.5f}, {0, 181, -179}};
    for (const auto& d : deltas)
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(d.current, d.target), d.delta) << d.current << " " << d.target;
}

TEST(Mathf, MoveTowardsStopsAtTheTargetAndAnglesGoTheShortWay) {
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f); // up through 360, not down
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5.0f);
    // The target is 7 degrees away through 360, less than the step of 30, so the result is the
    // target as given, 2 and not 362.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(355, 2, 30), 2.0f);
}

TEST(Mathf, ApproximatelySignAndRounding) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f)); // relative
    EXPECT_TRUE(Mathf::Approximately(0.0f, 5e-7f));       // absolute near zero: 8 float epsilons
    // Eight float epsilons are about 9.5e-7, so 5e-7 falls inside the tolerance and 1e-6 just
    // outside.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);

    // Ties go to the even neighbour: 0.5 to 0, but 1.5 and 2.5 both to 2. At 8388609, which is
    // 2^23 + 1, floats are already whole numbers; rounding by adding 0.5 would tie up to 8388610
    // there, so this row guards against it.
    const struct {
        float in, even;
        int floor, ceil;
    } rounding[] = {{0.5f, 0, 0, 1},       {1.5f, 2, 1, 2},     {2.5f, 2, 2, 3},
                    {-0.5f, -0.0f, -1, 0}, {-1.5f, -2, -2, -1}, {2.4999998f, 2, 2, 3},
                    {59.6f, 60, 59, 60},   {-2.6f, -3, -3, -2}, {8388609.0f, 8388609.0f, 8388609, 8388609}};
    for (const auto& r : rounding) {
        EXPECT_EQ(Mathf::RoundToEven(r.in), r.even) << r.in;
        EXPECT_EQ(Mathf::RoundToInt(r.in), static_cast<int>(r.even)) << r.in;
        EXPECT_EQ(Mathf::FloorToInt(r.in), r.floor) << r.in;
        EXPECT_EQ(Mathf::CeilToInt(r.in), r.ceil) << r.in;
    }
    // Out of range and NaN saturate instead of being undefined behaviour.
    EXPECT_EQ(Mathf::FloorToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::CeilToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Color, ConstantsLerpAndByteConversion) {
    using eng::Color;
    using eng::Color32;
    EXPECT_EQ(Color::clear().a, 0.0f);
    EXPECT_EQ(Color::white() * Color::red(), Color::red());
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3), Color::white());
    EXPECT_EQ(Color::red().WithAlpha(0.25f), Color(1, 0, 0, 0.25f));
    // 0.5 * 255 is 127.5, which rounds up to 128. Cutting off the fraction would give 127.
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToColor32(), Color32(255, 128, 0, 255));
    EXPECT_EQ(Color(2, -1, 0.2f, 0.999f).ToColor32(), Color32(255, 0, 51, 255)); // clamped, rounded
    for (int v = 0; v < 256; ++v) {                                              // bytes survive a round trip
        // Alpha runs against red, so both channels go through all 256 values, paired differently.
        const Color32 c(static_cast<std::uint8_t>(v), 0, 0, static_cast<std::uint8_t>(255 - v));
        ASSERT_EQ(c.ToColor().ToColor32(), c) << v;
    }
}

TEST(Rect, EdgesCentreAndContainment) {
    // The arguments are x, y, width and height, so the far corner is (10 + 30, 20 + 40) = (40,
    // 60).
    const eng::Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.Min(), eng::Vector2(10, 20));
    EXPECT_EQ(r.Max(), eng::Vector2(40, 60));
    EXPECT_EQ(r.Center(), eng::Vector2(25, 40));
    EXPECT_EQ(eng::Rect::MinMaxRect(10, 20, 40, 60), r);
    // The lower edges belong to the rect and the upper edges do not, so a point on the border
    // between two adjoining rects lies in one of them only.
    const struct {
        eng::Vector2 p;
        bool inside;
    } points[] = {
        {{10, 20}, true}, {{39.9f, 59.9f}, true}, {{40, 30}, false}, {{20, 60}, false}, {{9.9f, 30}, false}};
    for (const auto& p : points)
        EXPECT_EQ(r.Contains(p.p), p.inside) << p.p.x << ", " << p.p.y;
    EXPECT_TRUE(eng::Rect(40, 60, -30, -40).Contains({20, 30})); // flipped extents
    // This rect starts at (35, 55), so the two share a patch of 5 by 5.
    EXPECT_TRUE(r.Overlaps({35, 55, 10, 10}));
    EXPECT_FALSE(r.Overlaps({40, 20, 10, 10})); // touching edges only
}

} // namespace
