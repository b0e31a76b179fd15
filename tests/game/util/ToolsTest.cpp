/*
 * Checks the static helpers of DS_Tools against worked numbers: headings on the ground plane,
 * sharing a power between vectors, stepping a value to zero, searching an object tree and hashing
 * text. The numeric tests are plain calls over values or small case tables. The mouse rotation and
 * the tree search each build a world of their own, so no state passes from one test to another.
 */
#include "game/util/DS_Tools.h"

#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

using eng::Vector3;

TEST(DS_Tools, MouseRotationSnapsTo45DegreeSteps) {
    eng::World world;
    eng::Headless headless(world);
    struct Case {
        float y;
        bool rightShift;
        float expected;
    };
    // The expected values fit cutting y / 45 to a whole number toward zero, going one step up, or
    // one down with right shift held, and wrapping at 360. So 100 gives 2, then 3 × 45 = 135 or 1
    // × 45 = 45; -10 gives 0, then 45, or -45 wrapped to 315.
    for (Case c : {Case{100, false, 135}, Case{100, true, 45}, Case{-10, false, 45}, Case{-10, true, 315},
                   Case{0, true, 315}, Case{359, false, 0}, Case{-100, false, 315}}) {
        SCOPED_TRACE(c.y);
        if (c.rightShift) headless.PressKey(eng::KeyCode::RightShift);
        headless.Frame(0.01f);
        EXPECT_FLOAT_EQ(DS_Tools::GetMouseRotation(c.y), c.expected);
        headless.ReleaseKey(eng::KeyCode::RightShift);
        // Lets the release take effect, so that the next case does not begin with the key still
        // held.
        headless.Frame(0.01f);
    }
}

TEST(DS_Tools, HeadingsAndAngles) {
    struct Case {
        Vector3 d;
        float rot, rot360;
    };
    for (Case c : {Case{{0, 0, 1}, 0, 0}, Case{{1, 0, 0}, 90, 90}, Case{{-1, 0, 0}, -90, 270},
                   Case{{0, 0, -1}, 180, 180}, Case{{-1, 5, -1}, -135, 225}}) {
        // Both points carry the same offset, so the result must depend on their difference alone.
        EXPECT_NEAR(DS_Tools::GetYRotFromVec(c.d + Vector3{2, 0, 3}, {2, 0, 3}), c.rot, 1e-4);
        EXPECT_NEAR(DS_Tools::GetYRotFromVec360(c.d, {}), c.rot360, 1e-4);
    }
    // GetAngle points against the heading: 90 stood for +x above and gives -x here.
    Vector3 a = DS_Tools::GetAngle(90);
    EXPECT_NEAR(a.x, -1, 1e-6);
    EXPECT_NEAR(a.z, 0, 1e-6);
    EXPECT_EQ(DS_Tools::GetAngle(0), (Vector3{-0.0f, 0, -1}));
    EXPECT_LT(DS_Tools::GetBehind({0, 0, 1}, {0, 0, -2}), 0);
}

TEST(DS_Tools, RecalculateSharesPowerByLength) {
    Vector3 A{3, 0, 0}, B{0, 0, 1};
    // The lengths 3 and 1 share the power 2 as 2 × 3/4 = 1.5 and 2 × 1/4 = 0.5, each vector
    // keeping its direction.
    DS_Tools::RecalculateVector3(A, B, 2);
    EXPECT_FLOAT_EQ(A.Magnitude(), 1.5f);
    EXPECT_FLOAT_EQ(B.Magnitude(), 0.5f);
    EXPECT_GT(A.x, 0);
    EXPECT_GT(B.z, 0);

    Vector3 zero{}, b{0, 0, -4};
    DS_Tools::RecalculateVector3(zero, b, 2);
    EXPECT_EQ(zero, Vector3{});
    EXPECT_FLOAT_EQ(b.z, -2);

    Vector3 tiny{1e-6f, 0, 0}, c{0, 0, 1};
    DS_Tools::RecalculateVector3(tiny, c, 1);
    EXPECT_EQ(tiny, Vector3{}) << "no direction below 1e-5";
}

TEST(DS_Tools, TwoVectorsSplitAContactDirection) {
    std::array<Vector3, 2> v;
    // A 45° approach on a normal along +x: equal halves of the power.
    Vector3 d = Vector3{1, 0, 1}.Normalized() * 10.0f;
    DS_Tools::GetTwoVectors(d, {1, 0, 0}, v, 10);
    EXPECT_NEAR(v[0].Magnitude(), 5, 1e-5);
    EXPECT_NEAR(v[1].Magnitude(), 5, 1e-5);
    EXPECT_NEAR(v[0].x, 5, 1e-5);
    EXPECT_NEAR(v[1].z, 5, 1e-5);
    // Head on: everything along the normal.
    DS_Tools::GetTwoVectors({0, 0, 3}, {0, 0, 1}, v, 3);
    EXPECT_NEAR(v[0].z, 3, 1e-6);
    // The array still holds the last split, so the call has to overwrite the second vector even
    // when its share is nothing.
    EXPECT_EQ(v[1], Vector3{});
}

TEST(DS_Tools, ZeroFloatStopsAtZero) {
    struct Case {
        float value, factor, expected;
    };
    for (Case c : {Case{0.3f, 0.5f, 0}, Case{-1, 0.25f, -0.75f}, Case{0, 1, 0}, Case{2, 0.5f, 1.5f},
                   Case{-0.1f, 1, 0}}) {
        float v = c.value;
        DS_Tools::ZeroFloat(v, c.factor);
        EXPECT_FLOAT_EQ(v, c.expected);
    }
}

TEST(DS_Tools, FindIsDepthFirstOverActiveObjects) {
    eng::World world;
    auto* root = world.CreateObject("root");
    auto* a = world.CreateObject("a", root);
    auto* hidden = world.CreateObject("x", a);
    auto* b = world.CreateObject("b", root);
    auto* x = world.CreateObject("x", b);
    hidden->SetActive(false);
    EXPECT_EQ(DS_Tools::Find(root, "root"), root);
    EXPECT_EQ(DS_Tools::Find(root, "x"), x) << "the inactive one is skipped";
    hidden->SetActive(true);
    EXPECT_EQ(DS_Tools::Find(root, "x"), hidden) << "depth first";
    EXPECT_EQ(DS_Tools::Find(root, "X"), nullptr);
}

TEST(DS_Tools, MD5OfUtf8Bytes) {
    EXPECT_EQ(DS_Tools::MD5(""), "");
    EXPECT_EQ(DS_Tools::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(DS_Tools::MD5("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    // Two characters of three bytes each; only the digest's length, 16 bytes as hex digits, is
    // checked.
    EXPECT_EQ(DS_Tools::MD5("\xEB\x8B\xB9\xEA\xB5\xAC").size(), 32u); // "당구"
}
