#include "engine/core/World.h"
#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

#include <string>

using namespace eng;

namespace {
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// What a reader of the input sees of one press this frame: "d" went down, "h" held, "u" released.
std::string Seen(bool down, bool held, bool up) {
    return std::string(down ? "d" : "") + (held ? "h" : "") + (up ? "u" : "");
}
std::string SeenTouch(int finger) {
    for (int i = 0; i < Input::touchCount(); ++i)
        if (const Touch& t = Input::GetTouch(i); t.fingerId == finger)
            return Seen(t.phase == TouchPhase::Began, t.phase != TouchPhase::Ended,
                        t.phase == TouchPhase::Ended);
    return "";
}

// One press of each kind: the back key, the secondary pointer button, a finger.
enum class Device { Key, Button, Finger };
void Press(Headless& h, Device d) {
    if (d == Device::Key) h.PressKey(KeyCode::Escape);
    if (d == Device::Button) h.PointerDown({50, 60}, 1);
    if (d == Device::Finger) h.TouchBegin(4, {50, 60});
}
// A held key's "move" is the platform's auto-repeat: another key-down without a key-up.
void Move(Headless& h, Device d) {
    if (d == Device::Key) h.PressKey(KeyCode::Escape);
    if (d == Device::Button) h.PointerMove({70, 60});
    if (d == Device::Finger) h.TouchMove(4, {70, 60});
}
void Release(Headless& h, Device d) {
    if (d == Device::Key) h.ReleaseKey(KeyCode::Escape);
    if (d == Device::Button) h.PointerUp({70, 60}, 1);
    if (d == Device::Finger) h.TouchEnd(4, {70, 60});
}
std::string SeenOf(Device d) {
    if (d == Device::Key)
        return Seen(Input::GetKeyDown(KeyCode::Escape), Input::GetKey(KeyCode::Escape),
                    Input::GetKeyUp(KeyCode::Escape));
    if (d == Device::Button)
        return Seen(Input::GetMouseButtonDown(1), Input::GetMouseButton(1), Input::GetMouseButtonUp(1));
    return SeenTouch(4);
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

TEST(Input, EdgesHeldKeysTouchesAndScroll) {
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
}

// A reset (a popup opening) hides the presses held at that moment for the rest of their
// gesture: from the reset on they read as up, their moves, repeats and releases are not reported,
// and the next press is seen as usual. Keys, pointer buttons and touches alike.
TEST(Input, ResetHidesTheHeldPressUntilItsReleaseAndNothingAfter) {
    for (Device d : {Device::Key, Device::Button, Device::Finger}) {
        SCOPED_TRACE(d == Device::Key ? "back key" : d == Device::Button ? "pointer button" : "finger");
        World world;
        Headless h(world);
        Press(h, d);
        h.Frame(0.01f);
        EXPECT_EQ(SeenOf(d), "dh");
        Input::ResetInputAxes();
        EXPECT_EQ(SeenOf(d), "") << "hidden at once, later in the same frame";
        EXPECT_FALSE(Input::anyKey());
        h.Frame(0.01f);
        EXPECT_EQ(SeenOf(d), "") << "still held";
        Move(h, d);
        h.Frame(0.01f);
        EXPECT_EQ(SeenOf(d), "") << "moved or repeated";
        Release(h, d);
        h.Frame(0.01f);
        EXPECT_EQ(SeenOf(d), "") << "its release";
        h.Frame(0.01f);
        EXPECT_EQ(SeenOf(d), "");
        // The next press is an ordinary one.
        Press(h, d);
        h.Frame(0.01f);
        EXPECT_EQ(SeenOf(d), "dh") << "the next press";
        Move(h, d);
        h.Frame(0.01f);
        EXPECT_EQ(SeenOf(d), "h");
        Release(h, d);
        h.Frame(0.01f);
        EXPECT_EQ(SeenOf(d), "u") << "the next release";
    }
}

// Only what is held at the reset is hidden: a tap that went down and up within the reset's
// frame leaves nothing behind, and a second finger put down while the first is hidden is seen.
TEST(Input, ResetHidesNothingThatComesAfterIt) {
    World world;
    Headless h(world);
    h.PointerDown({10, 10});
    h.TouchBegin(0, {10, 10});
    h.PointerUp({10, 10});
    h.TouchEnd(0, {10, 10});
    h.Frame(0.01f);
    EXPECT_EQ(SeenTouch(0), "u");
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::ResetInputAxes();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0) || Input::GetMouseButtonDown(0));
    h.PointerDown({10, 10});
    h.TouchBegin(0, {10, 10});
    h.Frame(0.01f);
    EXPECT_EQ(SeenTouch(0), "dh") << "the next tap";
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    Input::ResetInputAxes(); // finger 0 and the pointer button are held now
    h.TouchBegin(1, {300, 10});
    h.Frame(0.01f);
    EXPECT_EQ(SeenTouch(0), "");
    EXPECT_EQ(SeenTouch(1), "dh");
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    h.TouchEnd(0, {10, 10});
    h.PointerUp({10, 10});
    h.TouchEnd(1, {300, 10});
    h.Frame(0.01f);
    EXPECT_EQ(SeenTouch(0), "");
    EXPECT_EQ(SeenTouch(1), "u");
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}
