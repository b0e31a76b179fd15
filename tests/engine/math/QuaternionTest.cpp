// Vector conventions of the physics and the rotations built on the deterministic trig.

#include "engine/math/Quaternion.h"
#include "engine/math/Heading.h"
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::Quaternion;
using eng::Vector3;

// Same rotation (q and -q are one rotation), to within `deg` degrees.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float deg = 1e-3f) {
    // The check uses the angle between the rotations rather than the components, so two
    // quaternions with opposite signs still match.
    const float angle = Quaternion::Angle(a, b);
    // A NaN angle fails this comparison too, so it ends in the failure branch, which prints both
    // quaternions.
    if (angle <= deg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rotations differ by " << angle << " degrees: (" << a.x << ", " << a.y << ", " << a.z << ", "
           << a.w << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tolerance = 1e-5f) {
    // The tolerance bounds the length of the difference vector, not each component. With tolerance
    // 0 the difference must have no length at all.
    if ((a - b).Magnitude() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Both limits are pinned from each side: a length of 1e-5 still counts as short while 2e-5 has a
// direction, and a length product of 1e-16 gives no angle while 1e-14 does. The last case squares
// 1e20 to 1e40, past the float maximum of about 3.4e38, so a product formed in float would be
// infinite.
TEST(VectorConventions, ShortVectorsHaveNoDirectionAndTinyPairsNoAngle) {
    EXPECT_EQ(Vector3(1e-5f, 0, 0).Normalized(), Vector3::zero());
    EXPECT_EQ(Vector3(6e-6f, 6e-6f, 0).Normalized(), Vector3::zero()); // length 8.5e-6
    EXPECT_TRUE(Near(Vector3(2e-5f, 0, 0).Normalized(), Vector3::right(), 0));
    // A 3-4-5 triangle: the length is 5, so the components become 3/5 and 4/5.
    EXPECT_TRUE(Near(Vector3(3, 0, 4).Normalized(), {0.6f, 0, 0.8f}, 1e-7f));

    // |a| |b| = 1e-16 < 1e-15: no angle, even though the directions are opposite.
    EXPECT_EQ(Vector3::Angle({1e-8f, 0, 0}, {-1e-8f, 0, 0}), 0.0f);
    EXPECT_EQ(Vector3::Angle({1e-7f, 0, 0}, {-1e-7f, 0, 0}), 180.0f); // 1e-14: an angle again
    // The zero vector falls under the same product limit, which keeps a 0/0 from turning into NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
    // Long vectors do not overflow into a wrong angle.
    EXPECT_FLOAT_EQ(Vector3::Angle({1e20f, 0, 0}, {0, 0, 1e20f}), 90.0f);
}

TEST(VectorConventions, AngleClampsTheCosineAndSignedAngleFollowsTheAxis) {
    // The expected angles follow from the dot product: for (1, 1, 0) and (1, 0, 0) the cosine is
    // 1/sqrt(2), hence 45. The last two rows are multiples of each other by 3 and -2, where
    // rounding can push the cosine past 1 or -1.
    const struct {
        Vector3 a, b;
        float angle;
    } cases[] = {{{1, 0, 0}, {1, 0, 0}, 0},
                 {{1, 0, 0}, {-1, 0, 0}, 180},
                 {{1, 0, 0}, {0, 0, 1}, 90},
                 {{1, 1, 0}, {1, 0, 0}, 45},
                 {{0.1f, 0.2f, 0.3f}, {0.3f, 0.6f, 0.9f}, 0}, // parallel; the cosine rounds above 1
                 {{-0.7f, 0.1f, 0.3f}, {1.4f, -0.2f, -0.6f}, 180}};
    for (const auto& c : cases) {
        const float angle = Vector3::Angle(c.a, c.b);
        // The arc cosine of a value just outside [-1, 1] is NaN, so this line names the cause if
        // the clamp is lost.
        EXPECT_FALSE(std::isnan(angle));
        // One float step below 1 is about 6e-8, and acos(1 - 6e-8) is about sqrt(1.2e-7) = 3.5e-4
        // radians, or 0.02 degrees. A tighter tolerance would fail on rounding alone.
        EXPECT_NEAR(angle, c.angle, 0.03f); // float cosines near +-1 leave ~0.02 degrees
    }
    // About +y, turning +z towards +x is positive (the heading direction).
    EXPECT_FLOAT_EQ(Vector3::SignedAngle({0, 0, 1}, {1, 0, 0}, Vector3::up()), 90.0f);
    // Swapping the vectors flips the sign, and on the next line flipping the axis as well brings
    // it back.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle({1, 0, 0}, {0, 0, 1}, Vector3::up()), -90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle({1, 0, 0}, {0, 0, 1}, Vector3::down()), 90.0f);
}

TEST(Heading, TableConventionAlongEachAxis) {
    // Heading is signed, with straight back as +180, while Heading360 adds 360 to negative values:
    // -135 becomes 225. The y component plays no part, as (1, 5, 1) still gives 45, and a zero
    // vector gives 0 in both forms.
    const struct {
        Vector3 v;
        float heading, heading360;
    } cases[] = {{{0, 0, 1}, 0, 0},
                 {{1, 0, 0}, 90, 90},
                 {{0, 0, -1}, 180, 180},
                 {{-1, 0, 0}, -90, 270},
                 {{1, 5, 1}, 45, 45},
                 {{-1, 0, -1}, -135, 225},
                 {{0, 0, 0}, 0, 0},
                 {{-1e-9f, 0, 1}, -5.7295779e-8f, 0}}; // 360 - 5.7e-8 rounds to 360: reported as 0
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(eng::Heading(c.v), c.heading);
        EXPECT_FLOAT_EQ(eng::Heading360(c.v), c.heading360);
        // EXPECT_FLOAT_EQ allows a few float steps of error, so the open upper bound gets its own
        // check.
        EXPECT_LT(eng::Heading360(c.v), 360.0f);
    }
    EXPECT_EQ(eng::HeadingDirection(90), Vector3(1, 0, 0));
    EXPECT_EQ(eng::HeadingDirection(180), Vector3(0, 0, -1));
    // The sign of the tiny x component matters here: slightly negative x beside z = -1 would be a
    // heading near -180 instead.
    EXPECT_EQ(eng::Heading(eng::HeadingDirection(180)), 180.0f);
    // 7.25 and -179.5 are exact in binary, so the loop variable gathers no rounding error over its
    // 50 headings, the last being 175.75.
    for (float h = -179.5f; h < 180; h += 7.25f)
        EXPECT_NEAR(eng::Heading(eng::HeadingDirection(h)), h, 2e-5f);
}

TEST(Quaternion, EulerTurnsZThenXThenY) {
    // A heading h turns +z to (sin h, 0, cos h).
    for (float h : {0.0f, 30.0f, 90.0f, 135.0f, -60.0f, 270.0f, 1000.0f})
        EXPECT_TRUE(Near(Quaternion::Euler(0, h, 0) * Vector3::forward(), eng::HeadingDirection(h))) << h;
    // Pitch 90 turns +z down to -y; roll 90 turns +x up to +y.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up()));
    // Order: z first, then x, then y.
    const Quaternion q = Quaternion::Euler(20, 30, 40);
    // A product applies its rightmost factor first, so the z turn stands last in the expression.
    const Quaternion composed =
        Quaternion::Euler(0, 30, 0) * Quaternion::Euler(20, 0, 0) * Quaternion::Euler(0, 0, 40);
    EXPECT_TRUE(SameRotation(q, composed, 1e-4f));
    // Rotating a vector checks the order through a second route that does not depend on Angle.
    EXPECT_TRUE(Near(q * Vector3(1, 2, 3), composed * Vector3(1, 2, 3), 1e-5f));
}

TEST(Quaternion, EulerAnglesInvertsEulerAwayFromGimbalLockAndStaysInRange) {
    // Each pitch here stays within 90 degrees of level. A steeper pitch p is the same rotation as
    // 180 - p with 180 added to yaw and roll, so the angles coming back could differ from those
    // put in.
    const struct {
        Vector3 in, out;
    } cases[] = {{{10, 20, 30}, {10, 20, 30}},        {{-10, -20, -30}, {350, 340, 330}},
                 {{0, 370, 0}, {0, 10, 0}},           {{45, 180, 0}, {45, 180, 0}},
                 {{0, -0.001f, 0}, {0, 359.999f, 0}}, {{80, 100, 200}, {80, 100, 200}},
                 {{0, -0.00001f, 0}, {0, 0, 0}}}; // 360 - 1e-5 rounds to 360: reported as 0
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        // The angles are compared as plain numbers without wrapping, so 0 in place of 359.999
        // would fail.
        EXPECT_TRUE(Near(e, c.out, 2e-3f)) << c.in.x << " " << c.in.y << " " << c.in.z;
    }
    // Random rotations, gimbal lock included: Euler(EulerAngles(q)) is q and every angle is in [0, 360).
    eng::Random random(11);
    for (int i = 0; i < 20000; ++i) {
        // Every tenth pitch lies between 89.99 and 90, which puts 2000 of the 20000 rotations
        // close to gimbal lock.
        const float pitch = i % 10 == 0 ? 90.0f - random.Range(0.0f, 0.01f) : random.Range(-720.0f, 720.0f);
        const Quaternion q =
            Quaternion::Euler(pitch, random.Range(-720.0f, 720.0f), random.Range(-720.0f, 720.0f));
        const Vector3 e = q.EulerAngles();
        for (float a : {e.x, e.y, e.z}) {
            ASSERT_GE(a, 0.0f);
            ASSERT_LT(a, 360.0f);
        }
        // The rotation is compared, not the angles: at pitch 90 yaw and roll turn about the same
        // axis, so many angle triples describe one rotation.
        ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-4f)) << i;
    }
}

TEST(Quaternion, LookRotationOfHeadingsMatchesEulerAndDegenerateInputsStayValid) {
    for (float h = -180; h <= 180; h += 15) {
        // The factor 3 shows that the length of the direction does not matter.
        const Quaternion look = Quaternion::LookRotation(eng::HeadingDirection(h) * 3.0f);
        EXPECT_TRUE(SameRotation(look, Quaternion::Euler(0, h, 0))) << h;
    }
    // Tilted forward with a tilted up: forward goes to +z's image, up stays in the plane of up.
    const Vector3 f = Vector3(1, -2, 2).Normalized();
    const Quaternion q = Quaternion::LookRotation(f, Vector3(0.2f, 1, 0));
    EXPECT_TRUE(Near(q * Vector3::forward(), f));
    // The given up is not perpendicular to f (their dot product is (0.2 - 2) / 3 = -0.6), so +y
    // cannot land on it. What must hold is that the right axis is perpendicular to it.
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3(0.2f, 1, 0)), 0.0f, 1e-5f);

    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Looking straight along the up axis leaves the roll undetermined, so only a unit quaternion
    // and the correct forward direction are required.
    for (Vector3 parallel : {Vector3::up(), Vector3::down() * 5.0f}) {
        const Quaternion p = Quaternion::LookRotation(parallel);
        EXPECT_NEAR(Quaternion::Dot(p, p), 1.0f, 1e-6f);
        EXPECT_TRUE(Near(p * Vector3::forward(), parallel.Normalized()));
    }
}

TEST(Quaternion, FromToRotationAngleAxisAndRotatingVectors) {
    // For the two opposite pairs the cross product is zero and any perpendicular axis would do, so
    // the loop checks where `from` lands and not which quaternion was chosen. The nearly equal
    // pair covers the other end, where the cross product almost vanishes.
    const struct {
        Vector3 from, to;
    } cases[] = {{{1, 0, 0}, {0, 0, 1}},  {{1, 2, 3}, {-3, 1, 0.5f}},     {{0, 0, 1}, {0, 0, -1}},
                 {{0, 1, 0}, {0, -2, 0}}, {{1, 1, 1}, {1, 1, 1.000001f}}, {{0.3f, 0, 0}, {0.3f, 0, 0}}};
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized()));
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());

    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, Vector3::up() * 2.0f), Quaternion::Euler(0, 90, 0)));
    // A third of a turn about the cube diagonal cycles the axes: x goes to y, y to z and z to x.
    EXPECT_TRUE(Near(Quaternion::AngleAxis(120, {1, 1, 1}) * Vector3::right(), Vector3::up()));
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity());
    // Rotation then its inverse gives the vector back.
    const Quaternion r = Quaternion::Euler(33, -71, 12);
    EXPECT_TRUE(Near(Quaternion::Inverse(r) * (r * Vector3(4, -1, 2)), {4, -1, 2}, 1e-5f));
}

TEST(Quaternion, SlerpEndpointsMidpointShortestPathAndRotateTowards) {
    const Quaternion a = Quaternion::Euler(0, 10, 0);
    const Quaternion b = Quaternion::Euler(0, 100, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a, 1e-5f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b, 1e-5f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 55, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b, 1e-5f)); // clamped
    // Without the clamp, t = 2 continues past b: 10 + 2 * 90 = 190 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 190, 0)));
    // Lerp equals Slerp at the midpoint because both ends carry equal weight; at other values of t
    // the two generally differ.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 55, 0))); // symmetric case
    // Nearly equal rotations take the normalised-lerp path.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 10.5f, 0), 0.5f),
                             Quaternion::Euler(0, 10.25f, 0)));

    // 350 -> 10 degrees goes through 0, not through 180, even with the far sign of b.
    const Quaternion c = Quaternion::Euler(0, 350, 0);
    const Quaternion d = Quaternion::Euler(0, 10, 0);
    const Quaternion minusD{-d.x, -d.y, -d.z, -d.w};
    // From 350 to 10 is a turn of 20 degrees, so halfway is heading 0, the identity.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(c, minusD, 0.5f), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(c, minusD, 0.5f), Quaternion::identity()));

    EXPECT_FLOAT_EQ(Quaternion::Angle(a, b), 90.0f);
    EXPECT_FLOAT_EQ(Quaternion::Angle(c, minusD), 20.0f);
    // The cosine of the half angle, 0.005 degrees, is 1 - 3.8e-9, which rounds to 1 in float. An
    // arc cosine of that would return 0 and miss the tolerance.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 10.01f, 0)), 0.01f, 1e-4f); // small angles survive
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 40, 0)));
    // The step of 200 exceeds the 90 degrees left, so the result is b itself with no overshoot.
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 200), b);
    EXPECT_EQ(Quaternion::identity().Normalized(), Quaternion::identity());
    EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::identity());
    // (0, 2, 0, 2) divided by its length sqrt(8) is (0, 0.707, 0, 0.707), the sine and cosine of
    // half of 90 degrees.
    EXPECT_TRUE(SameRotation(Quaternion(0, 2, 0, 2).Normalized(), Quaternion::Euler(0, 90, 0), 1e-5f));
}

} // namespace
