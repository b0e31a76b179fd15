/*
 * Runs UI and rendering helpers as components in small scenes and checks what they leave on
 * transforms, widgets, cameras and textures. A test builds its objects, sets the component's
 * fields, then either calls the component directly or runs frames so that it starts and reacts to
 * input or time. Tests that need a screen, pointer or anchors use UiRig, others a bare world or a
 * headless one. Order matters throughout: fields that a component reads as it is created are
 * filled in through AddComponentWith, and input needs a frame before its effect is checked.
 */
#include "engine/ui/UiTestRig.h"

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "game/util/DS_BlockAlign.h"
#include "game/util/DS_Toggle.h"
#include "game/util/DS_Tools.h"
#include "game/util/UT_Cubemap.h"
#include "game/util/UT_RTTSkybox.h"
#include "game/util/U_WideScreen.h"

#include <gtest/gtest.h>

#include <bit>

using eng::Vector3;
using uitest::UiRig;

TEST(DS_BlockAlign, ThreeBlocksOfAHundredWithAGapOfTen) {
    struct Case {
        DS_BlockAlign::ALIGN align;
        bool horizontal;
        bool measure; // take the length from the colliders
        float expected[3];
    };
    // Neighbours stand 100 + 10 = 110 apart in each row. LEFT_UP puts the first centre half a gap
    // and half a block from the origin, 5 + 50 = 55, and counts downward when vertical.
    // RIGHT_BOTTOM puts the last centre half a block before the origin, at -50, with no gap after
    // it.
    const Case cases[] = {
        {DS_BlockAlign::ALIGN::LEFT_UP, true, false, {55, 165, 275}},
        {DS_BlockAlign::ALIGN::RIGHT_BOTTOM, true, false, {-270, -160, -50}},
        {DS_BlockAlign::ALIGN::CENTER, true, false, {-107.5f, 2.5f, 112.5f}},
        {DS_BlockAlign::ALIGN::LEFT_UP, false, false, {-55, -165, -275}},
        {DS_BlockAlign::ALIGN::RIGHT_BOTTOM, false, false, {-270, -160, -50}},
        {DS_BlockAlign::ALIGN::LEFT_UP, true, true, {55, 165, 275}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align) * 10 + c.horizontal);
        eng::World world;
        eng::GameObject* row = world.CreateObject("row");
        for (const char* name : {"a", "b", "c"}) {
            eng::GameObject* b = world.CreateObject(name, row);
            // Starts off the line on all three axes, so the checks below also prove that the other
            // axis and z are set back to 0.
            b->transform()->SetLocalPosition({7, 7, 7});
            auto* box = b->AddComponent<eng::UIBoxCollider>();
            // Measured blocks: 50 × scale 2 along the axis.
            box->size = {50, 50, 0};
            b->transform()->SetLocalScale({2, 2, 1});
        }
        auto* align = row->AddComponent<DS_BlockAlign>();
        align->m_Align = c.align;
        align->m_Horizontal = c.horizontal;
        // A size of 0 makes the component measure the blocks; the result is again 100, so the last
        // case expects the same positions as the first.
        align->m_BlockSize = c.measure ? 0 : 100;
        align->m_Space = 10;
        align->UpdateAlign();
        for (int i = 0; i < 3; ++i) {
            Vector3 p = row->children()[static_cast<size_t>(i)]->transform()->localPosition();
            Vector3 want = c.horizontal ? Vector3{c.expected[i], 0, 0} : Vector3{0, c.expected[i], 0};
            EXPECT_NEAR(p.x, want.x, 1e-4);
            EXPECT_NEAR(p.y, want.y, 1e-4);
            EXPECT_EQ(p.z, 0);
        }
    }
}

TEST(DS_BlockAlign, SortsByNameWhenAsked) {
    eng::World world;
    eng::GameObject* row = world.CreateObject("row");
    // Neither ascending nor descending, so leaving the children in creation order would fail the
    // checks.
    for (const char* name : {"2", "3", "1"})
        world.CreateObject(name, row);
    auto* align = row->AddComponent<DS_BlockAlign>();
    align->m_BlockSize = 100;
    align->m_Sort = true;
    align->UpdateAlign();
    // m_Space is left at its default, and the positions show no gap: centres at 50, 150 and 250.
    EXPECT_FLOAT_EQ(row->Find("3")->transform()->localPosition().x, 50) << "descending without m_SortInverse";
    EXPECT_FLOAT_EQ(row->Find("1")->transform()->localPosition().x, 250);
    align->m_SortInverse = true;
    align->UpdateAlign();
    EXPECT_FLOAT_EQ(row->Find("1")->transform()->localPosition().x, 50);
    EXPECT_FLOAT_EQ(row->Find("3")->transform()->localPosition().x, 250);
    // No blocks: nothing to do.
    eng::GameObject* empty = world.CreateObject("empty");
    // Passes when the call simply returns with no children to place.
    empty->AddComponent<DS_BlockAlign>()->UpdateAlign();
}

TEST(U_WideScreen, ScalesAtWideScreensOnly) {
    struct Case {
        int w, h;
        float wide, barShift, factor;
    };
    // Wide() is the aspect ratio measured against 16:9, less 1, and not below 0: 1440 × 720 gives
    // 2 / (16/9) - 1 = 0.125, while 1024 × 768 would give -0.25 and stays 0. The other columns fit
    // 0.125 × 180 = 22.5 and 1 - 0.125 × 0.07 = 0.99125.
    for (Case c : {Case{1280, 720, 0, 0, 1}, Case{1920, 1080, 0, 0, 1},
                   Case{1440, 720, 0.125f, 22.5f, 0.99125f}, Case{1024, 768, 0, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UiRig ui(c.w, c.h);
        eng::GameObject* bar = ui.world.CreateObject("topbar", ui.root);
        auto* anchor = bar->AddComponent<eng::Anchor>();
        anchor->side = eng::Anchor::Side::Top;
        eng::GameObject* popup = ui.world.CreateObject("popup", ui.root);
        popup->SetTag("PivotCenter");
        eng::GameObject* title = ui.world.CreateObject("title", popup);
        title->AddComponent<eng::Label>();
        // An odd scale on a label below the PivotCenter object; it is expected back at 1 in every
        // case, so the reset does not depend on the screen being wide.
        title->transform()->SetLocalScale({3, 3, 3});
        eng::GameObject* image = ui.world.CreateObject("image", ui.root);
        image->SetTag("ScaledImage");
        auto* ws = ui.world.CreateObject("wide")->AddComponent<U_WideScreen>();
        // Filled in after the component exists but before the first frame, which is early enough
        // for the bar to be shifted.
        ws->m_Mainmenu_TopmenuAnchors = {anchor};
        ui.Frame();
        ui.Frame();
        EXPECT_NEAR(ws->Wide(), c.wide, 1e-5);
        // The root's origin is mid-screen, so half the active height is where a top anchor alone
        // would put the bar; what remains is the shift.
        float top = ui.uiRoot->activeHeight() / 2;
        EXPECT_NEAR(bar->transform()->localPosition().y - top, c.barShift, 1e-3);
        EXPECT_NEAR(popup->transform()->localScale().y, c.factor, 1e-6);
        EXPECT_EQ(popup->transform()->localScale().x, 1);
        EXPECT_EQ(title->transform()->localScale(), (Vector3{1, 1, 1}));
        EXPECT_NEAR(image->transform()->localScale().x, c.factor, 1e-6);
        EXPECT_GE(ws->m_DebugTime, 0);
    }
}

TEST(DS_Toggle, FlipsAfterTheAuthoredHandlersAndKeepsAnEmptyLabelAlone) {
    struct Case {
        const char* onMsg;
        const char* labelAfter; // after one click, starting off
    };
    for (Case c : {Case{"WIN", "Win"}, Case{"", "as authored"}}) {
        SCOPED_TRACE(c.onMsg);
        UiRig ui;
        ASSERT_TRUE(eng::Localization::Load("t.csv", "KEY,English\nWIN,Win\nLOSE,Lose\n"));
        auto* w = ui.Box<eng::Sprite>("btn_sound", {0, 0}, {100, 100});
        eng::GameObject* g = w->gameObject();
        auto* button = g->AddComponent<eng::Button>();
        auto* label = ui.world.CreateObject("label", g)->AddComponent<eng::Label>();
        label->SetText("as authored");
        // Starts true so that a false afterwards proves two things: the authored handler ran, and
        // it ran while the toggle was still off.
        bool seenByAuthored = true;
        DS_Toggle* toggle = nullptr;
        // Captures the pointer by reference because the toggle is created only on the next
        // statement; no click may come before that.
        button->onClick.Add([&] { seenByAuthored = toggle->m_Toggle; });
        toggle = g->AddComponentWith<DS_Toggle>([&](DS_Toggle& t) {
            t.m_ON = "sound_on";
            t.m_OFF = "sound_off";
            t.m_ON_Msg = c.onMsg;
            t.m_OFF_Msg = "LOSE";
            t.m_Sprite = w;
        });
        // No frame has run yet, so the off state is applied while the component is being added,
        // from the fields set in the callback.
        EXPECT_EQ(w->spriteName(), "sound_off");
        // m_OFF_Msg is the same in both cases, yet the label keeps its text when the ON message is
        // empty: that one field decides for both states.
        EXPECT_EQ(label->text(), *c.onMsg ? "Lose" : "as authored");
        ui.Frame(); // first active: its handler goes last on the trigger
        ui.Frame();
        ASSERT_EQ(button->onClick.size(), 2u);
        ui.Tap(ui.PixelOfUi({0, 0}));
        EXPECT_TRUE(toggle->m_Toggle);
        EXPECT_FALSE(seenByAuthored) << "the authored handler ran before the flip";
        EXPECT_EQ(w->spriteName(), "sound_on");
        EXPECT_EQ(label->text(), c.labelAfter);
        // The flag is looked at on each click: the handler stays registered, as the unchanged
        // count of 2 shows, but the tap no longer flips the state.
        toggle->m_AutoToggle = false;
        ui.Tap(ui.PixelOfUi({0, 0}));
        EXPECT_TRUE(toggle->m_Toggle);
        EXPECT_EQ(button->onClick.size(), 2u);
    }
}

TEST(DS_Tools, UIFunctions) {
    UiRig ui(1440, 720);
    // The static functions below take no instance, so they depend on the camera and zone set on
    // this shared one.
    DS_Tools* tools = DS_Tools::S();
    tools->m_UICamera = ui.camera->gameObject();
    auto* zone = ui.Box("GameZone", {0, 0}, {1000, 500});
    ui.Box("button", {600, 300}, {100, 100});
    tools->m_GameZone = zone->gameObject();
    EXPECT_FLOAT_EQ(tools->ScreenRate(), 1.0f) << "fits the height: 720 / 720";
    EXPECT_FLOAT_EQ(tools->ScreenWidthHeight(), 720);
    EXPECT_EQ(tools->m_UIRoot.Get(), ui.root) << "found above the UI camera";
    ui.uiRoot->fitHeight = false;
    ui.uiRoot->fitWidth = true;
    // ScreenRate is UI units per pixel along the fitted side: 1280 units over 1440 pixels, about
    // 0.89.
    EXPECT_FLOAT_EQ(tools->ScreenRate(), 1280.0f / 1440.0f);
    EXPECT_FLOAT_EQ(tools->ScreenWidthHeight(), 1280);
    // Back to fitting the height, one unit per pixel, which the pixel sums below rely on.
    ui.uiRoot->fitHeight = true;
    ui.uiRoot->fitWidth = false;
    ui.Frame();

    Vector3 p = DS_Tools::GetUIWorldToScreenPoint(ui.root->transform()->TransformPoint({100, -50, 0}));
    // The UI origin is the screen centre, (720, 360), and y grows upward in both systems, so (100,
    // -50) lands on (820, 310).
    EXPECT_NEAR(p.x, 720 + 100, 1e-3);
    EXPECT_NEAR(p.y, 360 - 50, 1e-3);

    ui.headless.PointerMove(ui.PixelOfUi({10, 10}));
    ui.Frame();
    EXPECT_TRUE(DS_Tools::IsGameZone());
    // The zone reaches 500 to each side and 250 up and down; the button spans 550 to 650 across
    // and 250 to 350 up, beyond its corner.
    ui.headless.PointerMove(ui.PixelOfUi({600, 300}));
    ui.Frame();
    EXPECT_FALSE(DS_Tools::IsGameZone()) << "over a button";

    auto atlas = eng::Atlas::Make("Items");
    atlas->Add("cue_maple", 300, 60);
    auto* sprite = ui.world.CreateObject("cue", ui.root)->AddComponent<eng::Sprite>();
    sprite->atlas = atlas;
    sprite->SetSpriteName("cue_maple");
    sprite->SetDimensions(150, 150);
    // The image is 300 × 60, or 5:1, so a width of 150 gives a height of 150 / 5 = 30.
    DS_Tools::SetBasedOnWidth(sprite, 0); // keeps the width it had
    EXPECT_EQ(sprite->width(), 150);
    EXPECT_EQ(sprite->height(), 30);
    EXPECT_EQ(sprite->keepAspectRatio(), eng::Widget::AspectRatioSource::BasedOnWidth);
    // The 200 is applied as the width here too, giving 200 / 5 = 40 for the height; the call
    // differs in the aspect mode it leaves set.
    DS_Tools::SetBasedOnHeight(sprite, 200);
    EXPECT_EQ(sprite->width(), 200);
    EXPECT_EQ(sprite->height(), 40);
    EXPECT_EQ(sprite->keepAspectRatio(), eng::Widget::AspectRatioSource::BasedOnHeight);
}

TEST(UT_Cubemap, EachRefreshDrawsTheNextFaceAndTheWholeCubeInASecond) {
    eng::World world;
    eng::Headless headless(world);
    eng::GameObject* ball = world.CreateObject("chrome");
    ball->AddComponent<eng::MeshRenderer>();
    auto* cam = world.CreateObject("probe")->AddComponent<eng::Camera>();
    auto* cube = ball->AddComponentWith<UT_Cubemap>([&](UT_Cubemap& c) { c.m_Camera = cam; });
    headless.Frame(0.01f);
    ASSERT_TRUE(cube->m_Cubemap);
    EXPECT_EQ(cube->m_Cubemap->name, "Cubemap (Instance)");
    EXPECT_EQ(cube->m_Cubemap->width, 128);
    // The component makes its own cube texture and puts it in the material of the renderer on the
    // same object, so that renderer is added first.
    EXPECT_EQ(ball->GetComponent<eng::MeshRenderer>()->material->GetTexture("_Cube"), cube->m_Cubemap);

    // At 48 frames a second a refresh comes every 8 or 9 frames. From the first refresh on,
    // one second (48 frames) holds six refreshes, and together they draw every face once.
    const float dt = 1.0f / 48;
    ASSERT_TRUE(headless.RunUntil([&] { return !cam->renderRequests().empty(); }, 0.5f, dt));
    // The frame that ended RunUntil already holds the first refresh, so 47 more complete the 48.
    headless.Frames(47, dt);
    const auto& requests = cam->renderRequests();
    ASSERT_EQ(requests.size(), 6u);
    int drawn = 0;
    for (const auto& r : requests) {
        SCOPED_TRACE(r.frame);
        EXPECT_EQ(r.target, cube->m_Cubemap);
        EXPECT_EQ(std::popcount(static_cast<unsigned>(r.faceMask)), 1) << "one face per refresh";
        EXPECT_EQ(drawn & r.faceMask, 0) << "face drawn twice in a second: " << r.faceMask;
        // Each face is one bit, so the masks add up without overlap to 1 + 2 + 4 + 8 + 16 + 32 =
        // 63.
        drawn |= r.faceMask;
    }
    EXPECT_EQ(drawn, 63) << "every face";
    // Empties the list, so the count below covers only the new mode. The reference taken above
    // must not be read for the old requests after this.
    cam->TakeRenderRequests();
    cube->m_OneFramePerFrame = false;
    // With the flag off a refresh draws all six faces at once. Refreshes still come about a sixth
    // of a second apart, so 0.34 s holds two.
    headless.Advance(0.34f, 0.01f);
    ASSERT_EQ(cam->renderRequests().size(), 2u);
    EXPECT_EQ(cam->renderRequests()[0].faceMask, 63);
}

TEST(UT_RTTSkybox, SetsUpTheSixFaceCameras) {
    eng::World world;
    eng::Headless headless(world);
    eng::GameObject* sky = world.CreateObject("sky");
    std::vector<eng::Camera*> cams;
    // The children are matched by name, and this order is also the index order of m_Cameras, which
    // the loop below compares one to one.
    for (const char* n : {"Left", "Right", "Front", "Back", "Up", "Down"})
        cams.push_back(world.CreateObject(n, sky)->AddComponent<eng::Camera>());
    // A half-width view on the Front camera, to show that the component sets the full rect again.
    cams[2]->rect = {0.5f, 0, 0.5f, 1};
    auto front = eng::RenderTexture::Make("front", 256, 256);
    auto* rtt = sky->AddComponentWith<UT_RTTSkybox>([&](UT_RTTSkybox& s) {
        s.m_Front = front;
        s.m_Color = {0.1f, 0.2f, 0.3f, 1};
        s.m_Far = 500;
    });
    headless.Frame(0.01f);
    for (size_t i = 0; i < cams.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rtt->m_Cameras[i].Get(), cams[i]);
        EXPECT_EQ(cams[i]->rect, (eng::Rect{0, 0, 1, 1}));
        // Six square views of 90 degrees, one along each axis direction, together cover the whole
        // surroundings.
        EXPECT_FLOAT_EQ(cams[i]->fieldOfView, 90);
        EXPECT_FLOAT_EQ(cams[i]->nearClipPlane, 0.3f);
        EXPECT_FLOAT_EQ(cams[i]->farClipPlane, 500);
        EXPECT_EQ(cams[i]->clearFlags, eng::CameraClearFlags::SolidColor);
        EXPECT_EQ(cams[i]->backgroundColor, (eng::Color{0.1f, 0.2f, 0.3f, 1}));
        // Only m_Front was given a texture, so index 2 alone has a target and the other cameras
        // keep none.
        EXPECT_EQ(cams[i]->targetTexture, i == 2 ? front : nullptr);
    }
}
