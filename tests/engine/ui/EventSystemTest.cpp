/*
 * Feeds pointer presses, moves and releases into a headless UI and checks which object reacts to
 * them. Each test builds its own rig, places boxes in UI units measured from the screen's centre
 * with y upwards, and runs a frame before touching them. PixelOfUi turns those units into the
 * pixels that the pointer calls expect. A press, move or release is followed by a frame, in which
 * the event system picks the topmost object and updates the pressed, hovered and selected ones.
 */
#include "UiTestRig.h"

#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

using uitest::UiRig;

TEST(UIEventSystem, TapRunsClickHandlersInOrder) {
    UiRig ui;
    auto* w = ui.Box("ok", {100, 50}, {200, 80});
    auto* button = w->gameObject()->AddComponent<eng::Button>();
    std::vector<int> calls;
    button->onClick.Add([&] { calls.push_back(1); });
    button->onClick.Add([&] { calls.push_back(2); });
    int messages = 0;
    // The widget gets the click as a message too, once per tap, however many handlers the button
    // has.
    w->OnMessage("OnClick", [&](const eng::MessageArg&) { ++messages; });
    ui.Frame();
    ui.Tap(ui.PixelOfUi({100, 50}));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(messages, 1);

    // The box is 200 wide around x = 100 and so ends at 200; 350 is well clear of it.
    ui.Tap(ui.PixelOfUi({350, 50})); // beside it
    EXPECT_EQ(calls.size(), 2u);

    button->SetState(false);
    ui.Tap(ui.PixelOfUi({100, 50}));
    EXPECT_EQ(calls.size(), 2u) << "a disabled button takes no taps";
}

TEST(UIEventSystem, TheTopmostColliderIsHit) {
    struct Case {
        int panelA, depthA, panelB, depthB;
        const char* expected;
    };
    // The panel's depth decides before the widget's: in the third case A wins with panel 2 against
    // 1, although its own depth is 1 against 9. In the last case all depths are equal and only the
    // order of creation is left.
    for (Case c :
         {Case{0, 5, 0, 1, "A"}, Case{0, 1, 0, 5, "B"}, Case{2, 1, 1, 9, "A"}, Case{0, 3, 0, 3, "B"}}) {
        SCOPED_TRACE(std::to_string(c.panelA) + "/" + std::to_string(c.depthA) + " vs " +
                     std::to_string(c.panelB) + "/" + std::to_string(c.depthB));
        UiRig ui;
        eng::GameObject* pa = ui.world.CreateObject("panelA", ui.root);
        pa->AddComponent<eng::Panel>()->depth = c.panelA;
        eng::GameObject* pb = ui.world.CreateObject("panelB", ui.root);
        pb->AddComponent<eng::Panel>()->depth = c.panelB;
        ui.Box("A", {0, 0}, {300, 300}, c.depthA, pa);
        ui.Box("B", {50, 0}, {300, 300}, c.depthB, pb); // made last: wins a tie
        ui.Frame();
        // A covers x from -150 to 150 and B from -100 to 200, so this point lies in both and only
        // the depths can decide.
        eng::GameObject* hit = ui.events->Raycast(ui.PixelOfUi({60, 10}));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->name(), c.expected);
    }
}

TEST(UIEventSystem, PressedHoveredAndSelectedObjects) {
    UiRig ui;
    auto* a = ui.Box("A", {-300, 0}, {200, 200});
    auto* b = ui.Box("B", {300, 0}, {200, 200});
    int clicksA = 0;
    a->gameObject()->AddComponent<eng::Button>()->onClick.Add([&] { ++clicksA; });
    ui.Frame();

    ui.headless.PointerDown(ui.PixelOfUi({-300, 0}));
    // The press is handled in this frame. Without it the release would arrive before the checks on
    // the pressed and selected objects could be made.
    ui.Frame();
    EXPECT_EQ(eng::UIEventSystem::pressedObject(), a->gameObject());
    EXPECT_EQ(eng::UIEventSystem::selectedObject(), a->gameObject());
    // Released over B: no click; the press is over, the selection stays.
    ui.headless.PointerUp(ui.PixelOfUi({300, 0}));
    ui.Frame();
    // A click needs the press and the release on the same object.
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(eng::UIEventSystem::pressedObject(), nullptr);
    EXPECT_EQ(eng::UIEventSystem::hoveredObject(), b->gameObject());
    EXPECT_EQ(eng::UIEventSystem::selectedObject(), a->gameObject());

    // A middle-button press selects too (the table area takes it to turn the aim).
    ui.headless.PointerDown(ui.PixelOfUi({300, 0}), 2);
    ui.Frame();
    EXPECT_EQ(eng::UIEventSystem::selectedObject(), b->gameObject());
    // The button number is the one given to PointerDown.
    EXPECT_EQ(eng::UIEventSystem::pressedButton(), 2);
    ui.headless.PointerUp(ui.PixelOfUi({300, 0}), 2);
    ui.Frame();

    // A press on nothing selects nothing.
    ui.Tap(ui.PixelOfUi({0, 300}));
    EXPECT_EQ(eng::UIEventSystem::selectedObject(), nullptr);
}

TEST(UIEventSystem, ClippedPanelsHideWhatLiesOutsideTheirWindow) {
    UiRig ui;
    eng::GameObject* view = ui.world.CreateObject("view", ui.root);
    auto* panel = view->AddComponent<eng::Panel>();
    panel->clipping = eng::Panel::Clipping::SoftClip;
    // The window reaches from -100 to 100 in height, while the outer box covers 250 to 350, so no
    // part of it shows.
    panel->clipSize = {400, 200};
    ui.Box("inside", {0, 0}, {100, 100}, 0, view);
    ui.Box("outside", {0, 300}, {100, 100}, 0, view);
    ui.Frame();
    EXPECT_TRUE(ui.events->Raycast(ui.PixelOfUi({0, 0})));
    EXPECT_FALSE(ui.events->Raycast(ui.PixelOfUi({0, 300})));
    // No frame runs after this change: the raycast reads the panel's clipping when it is called.
    // The hit that follows also shows that the box had a collider all along.
    panel->clipping = eng::Panel::Clipping::None;
    EXPECT_TRUE(ui.events->Raycast(ui.PixelOfUi({0, 300})));
}

TEST(UIEventSystem, DraggingScrollsInsteadOfClicking) {
    UiRig ui;
    eng::GameObject* view = ui.world.CreateObject("view", ui.root);
    auto* panel = view->AddComponent<eng::Panel>();
    panel->clipping = eng::Panel::Clipping::SoftClip;
    panel->clipSize = {400, 300};
    auto* sv = view->AddComponent<eng::ScrollView>();
    sv->movement = eng::ScrollView::Movement::Vertical;
    int clicks = 0;
    // Row 0 is centred at y = 100 and each next one 100 lower, so the six rows reach from 150 down
    // to -450. The first row's top meets the top of the window, which makes this the start of the
    // scroll range.
    for (int i = 0; i < 6; ++i) {
        auto* row = ui.Box(("row" + std::to_string(i)).c_str(), {0, 100.0f - 100.0f * static_cast<float>(i)},
                           {400, 100}, 0, view);
        row->gameObject()->AddComponent<eng::Button>()->onClick.Add([&] { ++clicks; });
    }
    ui.Frame();
    // This point is the middle of row 1, so the press lands on a button that would click if the
    // drag did not take over.
    eng::Vector2 start = ui.PixelOfUi({0, 0});
    eng::Vector2 up = ui.PixelOfUi({20, 120}); // 120 units up, 20 across
    ui.headless.PointerDown(start);
    ui.Frame();
    ui.headless.PointerMove(up);
    // The move gets a frame of its own so that it is handled as a drag before the release comes.
    ui.Frame();
    ui.headless.PointerUp(up);
    ui.Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(view->transform()->localPosition().y, 120, 0.01) << "held to its axis";
    EXPECT_NEAR(view->transform()->localPosition().x, 0, 0.01);
    EXPECT_NEAR(panel->clipOffset.y, -120, 0.01) << "the window stays where it was";

    // The content (600 tall, window 300) cannot be dragged past its end.
    sv->Drag({0, 1000, 0});
    // The drag starts from 120 and asks for 1120, but stops at 600 - 300 = 300.
    EXPECT_NEAR(view->transform()->localPosition().y, 300, 0.01);
    // The way back is limited as well. This also returns the rows to where they began, so the
    // press below finds row 1 under the same pixel.
    sv->Drag({0, -5000, 0});
    EXPECT_NEAR(view->transform()->localPosition().y, 0, 0.01);

    // A small wobble still clicks.
    ui.headless.PointerDown(start);
    ui.Frame();
    // Three pixels each way is too little to count as a drag, so the button keeps its click.
    ui.headless.PointerMove(start + eng::Vector2{3, 3});
    ui.Frame();
    ui.headless.PointerUp(start + eng::Vector2{3, 3});
    ui.Frame();
    EXPECT_EQ(clicks, 1);
}

TEST(UIEventSystem, TogglesAndSliders) {
    UiRig ui;
    auto* tabA = ui.Box("tabA", {-200, 0}, {100, 100});
    auto* tabB = ui.Box("tabB", {0, 0}, {100, 100});
    auto* check = ui.Box("check", {200, 0}, {100, 100});
    auto* ta = tabA->gameObject()->AddComponentWith<eng::Toggle>([](eng::Toggle& t) {
        t.group = 1;
        t.startsActive = true;
    });
    auto* tb = tabB->gameObject()->AddComponentWith<eng::Toggle>([](eng::Toggle& t) { t.group = 1; });
    // This one is given no group, so unlike the tabs it can be switched off by a tap: the two taps
    // below turn it on and off again.
    auto* tc = check->gameObject()->AddComponent<eng::Toggle>();
    int changes = 0;
    tb->onChange.Add([&] { ++changes; });
    ui.Frame();
    EXPECT_TRUE(ta->value());
    ui.Tap(ui.PixelOfUi({0, 0}));
    EXPECT_TRUE(tb->value());
    EXPECT_FALSE(ta->value()) << "one of a group at a time";
    ui.Tap(ui.PixelOfUi({0, 0}));
    EXPECT_TRUE(tb->value()) << "a tab that is on stays on";
    // Only the first tap changed the value; tapping a tab that is already on tells nobody.
    EXPECT_EQ(changes, 1);
    ui.Tap(ui.PixelOfUi({200, 0}));
    ui.Tap(ui.PixelOfUi({200, 0}));
    EXPECT_FALSE(tc->value());

    auto* bar = ui.Box("slider", {0, -200}, {400, 40});
    auto* slider = bar->gameObject()->AddComponent<eng::Slider>();
    // Starts outside the slider's range, so a handler that never ran cannot pass for a value.
    float seen = -1;
    slider->onChange.Add([&] { seen = slider->value(); });
    ui.Frame();
    // The bar covers x from -200 to 200, so 100 is (100 + 200) / 400 = 0.75 of the way.
    ui.Tap(ui.PixelOfUi({100, -200})); // three quarters along
    EXPECT_NEAR(slider->value(), 0.75f, 1e-3);
    EXPECT_NEAR(seen, 0.75f, 1e-3);
    // Five steps include both ends, so they lie 1 / (5 - 1) = 0.25 apart and 0.3 lands on 0.25.
    slider->numberOfSteps = 5;
    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
}
