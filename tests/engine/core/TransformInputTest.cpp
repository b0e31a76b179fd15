#include "engine/core/World.h"
#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
} // namespace

TEST(Transform, WorldAndLocalThroughRotatedScaledParents) {
    World world;
    GameObject* table = world.CreateObject("table");
    table->transform()->SetLocalPosition({10, 0, 0});
    table->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0)); // +z turns to +x
    table->transform()->SetLocalScale({2, 2, 2});
    GameObject* ball = world.CreateObject("ball", table);
    ball->transform()->SetLocalPosition({0, 0, 1});
    ExpectNear(ball->transform()->position(), {12, 0, 0});
    ExpectNear(ball->transform()->forward(), {1, 0, 0});
    ExpectNear(table->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 1});

    ball->transform()->SetPosition({10, 0, -4});
    ExpectNear(ball->transform()->localPosition(), {2, 0, 0});

    // Re-parenting keeps the world pose unless asked not to.
    ball->transform()->SetParent(nullptr);
    ExpectNear(ball->transform()->position(), {10, 0, -4});
    ExpectNear(ball->transform()->lossyScale(), {2, 2, 2});
    ball->transform()->SetParent(table->transform(), false);
    ExpectNear(ball->transform()->localPosition(), {10, 0, -4});
    EXPECT_EQ(table->transform()->childCount(), 1);
    EXPECT_TRUE(ball->transform()->IsChildOf(table->transform()));
    table->transform()->SetParent(ball->transform()); // a parent cannot go below its child
    EXPECT_EQ(table->transform()->parent(), nullptr);

    ball->transform()->SetParent(nullptr);
    ball->transform()->SetPosition({0, 0, 0});
    ball->transform()->LookAt({3, 0, 3});
    ExpectNear(ball->transform()->forward(), Vector3{1, 0, 1}.Normalized());
}

TEST(Input, EdgesHeldKeysTouchesScrollAndReset) {
    World world;
    Headless headless(world);
    headless.PressKey(KeyCode::Escape); // the phone's back key
    headless.Frame(0.01f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    headless.Frame(0.01f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "down only in the frame it went down";
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    headless.ReleaseKey(KeyCode::Escape);
    headless.Frame(0.01f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));

    headless.PointerDown({100, 200});
    headless.TouchBegin(3, {100, 200});
    headless.Scroll({0, 2});
    headless.Frame(0.01f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{100, 200, 0}));
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 2}));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);

    headless.TouchMove(3, {110, 190});
    headless.Frame(0.01f);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2{});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, -10}));
    headless.Frame(0.01f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    headless.TouchEnd(3, {110, 190});
    headless.Frame(0.01f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    headless.Frame(0.01f);
    EXPECT_EQ(Input::touchCount(), 0);

    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::ResetInputAxes();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::anyKey());
}
