/*
 * Builds small scenes in a headless rig and compares the pixels, local positions and sizes that
 * the layout gives them. The root sets the scale between screen pixels and UI units, and anchors,
 * grids, lists and widgets are placed in those units. Some changes are picked up by the next
 * frame, such as the root's fitting, an anchor's side or the language. Others are checked right
 * after the call, such as a grid's Reposition, a scroll or a widget's new size, so whether a frame
 * stands between a change and its check is part of what is tested.
 */
#include "UiTestRig.h"

#include "engine/ui/Anchor.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"

#include <gtest/gtest.h>

using eng::Vector3;
using uitest::UiRig;

TEST(UIRoot, FitsTheScreenAndMapsPixelsToUnits) {
    struct Case {
        int w, h;
        bool fitWidth, fitHeight;
        bool fitsHeight;
        // The height of the whole screen in UI units.
        float activeHeight;
    };
    // The layout is 1280 by 720 units. Fitting the width of a 1440 x 720 screen leaves 1280 * 720
    // / 1440 = 640 units of height. With both set, the tighter side decides: 1440 x 720 is wider
    // than the layout and fits the height, while 960 x 720 is narrower, fits the width and gets
    // 1280 * 720 / 960 = 960.
    for (Case c : {Case{1280, 720, false, true, true, 720}, Case{2560, 1440, false, true, true, 720},
                   Case{1440, 720, false, true, true, 720}, Case{1440, 720, true, false, false, 640},
                   Case{1440, 720, true, true, true, 720}, Case{960, 720, true, true, false, 960}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UiRig ui(c.w, c.h);
        ui.uiRoot->fitWidth = c.fitWidth;
        ui.uiRoot->fitHeight = c.fitHeight;
        ui.Frame();
        EXPECT_EQ(ui.uiRoot->FitsHeight(), c.fitsHeight);
        EXPECT_FLOAT_EQ(ui.uiRoot->activeHeight(), c.activeHeight);
        // The top edge of the screen is half the active height above the centre.
        EXPECT_NEAR(ui.PixelOfUi({0, c.activeHeight / 2}).y, static_cast<float>(c.h), 1e-2);
        EXPECT_NEAR(ui.PixelOfUi({0, 0}).x, static_cast<float>(c.w) / 2, 1e-2);
    }
}

TEST(Anchor, KeepsToTheScreensEdges) {
    // The second screen is wider with the same height, so an anchor that kept to the layout's 1280
    // units and not to the real edge would fail there.
    for (eng::Vector2 screen : {eng::Vector2{1280, 720}, eng::Vector2{1440, 720}}) {
        UiRig ui(static_cast<int>(screen.x), static_cast<int>(screen.y));
        eng::GameObject* g = ui.world.CreateObject("topRight", ui.root);
        auto* a = g->AddComponent<eng::Anchor>();
        a->side = eng::Anchor::Side::TopRight;
        // Pixels count upwards from the bottom left, so negative offsets lead inwards from the top
        // right corner.
        a->pixelOffset = {-10, -20};
        ui.Frame();
        eng::Vector2 p = ui.PixelOf(g);
        EXPECT_NEAR(p.x, screen.x - 10, 1e-2);
        EXPECT_NEAR(p.y, screen.y - 20, 1e-2);
        // Relative offsets are fractions of the container (here the screen).
        a->pixelOffset = {};
        a->side = eng::Anchor::Side::BottomLeft;
        // On the 1280 wide screen this is 320 pixels from the left and 360 from the bottom.
        a->relativeOffset = {0.25f, 0.5f};
        ui.Frame();
        p = ui.PixelOf(g);
        EXPECT_NEAR(p.x, screen.x * 0.25f, 1e-2);
        EXPECT_NEAR(p.y, screen.y * 0.5f, 1e-2);
        // Both screens fit the height, so it is 720 units on each of them.
        EXPECT_NEAR(a->ContainerSize().y, 720, 1e-2) << "UI units";
    }
}

TEST(Grid, LaysOutCellsByLines) {
    UiRig ui;
    eng::GameObject* g = ui.world.CreateObject("grid", ui.root);
    auto* grid = g->AddComponent<eng::Grid>();
    grid->cellWidth = 100;
    grid->cellHeight = 50;
    grid->maxPerLine = 2;
    // Created out of order, so the positions below can only come from sorting by name.
    for (const char* n : {"d", "b", "hidden", "a", "c"})
        ui.world.CreateObject(n, g);
    // An inactive child must take up no cell. Sorted by name it would come after d, where it could
    // not push the others along.
    g->Find("hidden")->SetActive(false);
    grid->sorting = eng::Grid::Sorting::Alphabetic;
    // Lays out at once, without a frame; the second layout below goes through the repositionNow
    // flag and needs one.
    grid->Reposition();
    struct Case {
        const char* name;
        Vector3 at;
    };
    for (Case c :
         {Case{"a", {0, 0, 0}}, Case{"b", {100, 0, 0}}, Case{"c", {0, -50, 0}}, Case{"d", {100, -50, 0}}})
        EXPECT_EQ(g->Find(c.name)->transform()->localPosition(), c.at) << c.name;
    grid->arrangement = eng::Grid::Arrangement::Vertical;
    grid->repositionNow = true;
    ui.Frame();
    // With vertical lines the limit of 2 applies to columns: a and b fill the first one, and c
    // starts the second at x = 100.
    EXPECT_EQ(g->Find("b")->transform()->localPosition(), (Vector3{0, -50, 0}));
    EXPECT_EQ(g->Find("c")->transform()->localPosition(), (Vector3{100, 0, 0}));
}

TEST(RecyclingList, ReusesItemsAsTheListScrolls) {
    UiRig ui;
    eng::GameObject* view = ui.world.CreateObject("view", ui.root);
    auto* panel = view->AddComponent<eng::Panel>();
    panel->clipping = eng::Panel::Clipping::SoftClip;
    panel->clipSize = {400, 300};
    panel->clipCenter = {0, -100}; // rows 0..2 of 100 from the top at 0
    auto* sv = view->AddComponent<eng::ScrollView>();
    eng::GameObject* content = ui.world.CreateObject("content", view);
    // Five items for a window of three rows leave some spare beyond its edges while the list
    // scrolls.
    for (int i = 0; i < 5; ++i)
        ui.world.CreateObject("item" + std::to_string(i), content);
    std::map<std::string, int> shows; // item -> row it shows
    auto* list = content->AddComponentWith<eng::RecyclingList>([&](eng::RecyclingList& l) {
        l.itemSize = 100;
        l.minIndex = 0;
        l.maxIndex = 19; // twenty rows
        // Called with the row an item is to show. The map keeps the latest one, so it tells what
        // is on each item now.
        l.onInitializeItem = [&](eng::GameObject* item, int, int row) { shows[item->name()] = row; };
    });
    ui.Frame();
    EXPECT_EQ(shows["item0"], 0);
    EXPECT_EQ(shows["item4"], 4);

    // Scroll down by 450: the window's centre moves to row 5.5; items above it wrap below.
    sv->MoveRelative({0, 450, 0});
    std::set<int> rows;
    for (auto* item : content->children())
        rows.insert(list->RealIndexOf(item));
    // Five items of 100 cover 250 on each side of the centre at 550, from 300 to 800, which is
    // rows 3 to 7.
    EXPECT_EQ(rows, (std::set<int>{3, 4, 5, 6, 7}));
    // An item wraps by the length of all five, so item0 jumps from row 0 to row 5, while item3 and
    // item4 stay where they are.
    EXPECT_EQ(shows["item0"], 5);

    // Never past the last row.
    for (int i = 0; i < 40; ++i)
        sv->MoveRelative({0, 100, 0});
    rows.clear();
    for (auto* item : content->children())
        rows.insert(list->RealIndexOf(item));
    // The forty steps ask for 4000 more units, far beyond the twenty rows, so without the limit
    // from maxIndex the items would show rows that do not exist.
    EXPECT_EQ(*rows.rbegin(), 19);
    sv->ResetPosition();
    rows.clear();
    for (auto* item : content->children())
        rows.insert(list->RealIndexOf(item));
    EXPECT_EQ(*rows.begin(), 0);
}

TEST(Widgets, SpritesTakeTheirAtlasSizeAndKeepTheirProportions) {
    UiRig ui;
    auto atlas = eng::Atlas::Make("Main");
    // The proportions are 4 to 1, which the sizes below follow: width 200 gives height 50.
    atlas->Add("cue_oak", 400, 100);
    auto* s = ui.world.CreateObject("cue", ui.root)->AddComponent<eng::Sprite>();
    s->atlas = atlas;
    s->SetSpriteName("cue_oak");
    s->MakePixelPerfect();
    EXPECT_EQ(s->width(), 400);
    EXPECT_EQ(s->height(), 100);
    s->SetKeepAspectRatio(eng::Widget::AspectRatioSource::BasedOnWidth);
    s->SetWidth(200);
    EXPECT_EQ(s->height(), 50);
    // Although the width is the leading side, setting the height still works by changing the width
    // to match: 75 * 4 = 300.
    s->SetHeight(75);
    EXPECT_EQ(s->width(), 300);
    s->SetSpriteName("missing");
    s->MakePixelPerfect();
    EXPECT_EQ(s->width(), 300) << "a sprite the atlas lacks keeps its size";
    EXPECT_FALSE(s->isValid());
    // The fill amount is a fraction, and values above 1 are cut to 1.
    s->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(s->fillAmount(), 1);
}

TEST(Widgets, ALabelWithAKeyFollowsTheLanguage) {
    UiRig ui;
    ASSERT_TRUE(eng::Localization::Load("t.csv", "KEY,English,Korean\nWAIT,Please wait,잠시만요\n"));
    auto* label = ui.world.CreateObject("label", ui.root)->AddComponent<eng::Label>();
    label->SetKey("WAIT");
    // The text is there as soon as the key is set, with no frame in between.
    EXPECT_EQ(label->text(), "Please wait");
    eng::Localization::SetLanguage("Korean");
    // The label takes over a change of language by the next frame.
    ui.Frame();
    EXPECT_EQ(label->text(), "잠시만요");
    // Setting a text directly drops the key. If the key stayed, the next change of language would
    // overwrite the fixed text.
    label->SetText("fixed");
    eng::Localization::SetLanguage("English");
    ui.Frame();
    EXPECT_EQ(label->text(), "fixed");
    EXPECT_TRUE(label->key().empty());
}

TEST(Widgets, CornersFollowThePivotAndCollidersFollowTheWidget) {
    UiRig ui;
    eng::GameObject* g = ui.world.CreateObject("bg", ui.root);
    // The collider is added before the widget, so it is already there when the widget is set up
    // and sized.
    g->AddComponent<eng::UIBoxCollider>();
    auto* w = g->AddComponentWith<eng::Widget>([](eng::Widget& x) {
        x.pivot = eng::Pivot::TopLeft;
        x.autoResizeBoxCollider = true;
    });
    w->SetDimensions(200, 100);
    auto* box = g->GetComponent<eng::UIBoxCollider>();
    EXPECT_EQ(box->size, (Vector3{200, 100, 0}));
    // With the pivot at the top left, the widget extends right and down from its origin, so its
    // middle is at half the width and minus half the height.
    EXPECT_EQ(box->center, (Vector3{100, -50, 0}));
    eng::Rect r = w->localRect();
    // The rectangle starts at its lower left corner, so y is -100, followed by the width and the
    // height.
    EXPECT_EQ(r, (eng::Rect{0, -100, 200, 100}));
}
