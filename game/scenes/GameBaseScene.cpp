// The table scene "GAME_BASE": everything of the table but the map itself, which its loader
// brings in for the current game type. Cameras (a top view straight down on the table and the
// real view), the cue with its aiming scheme and guide, the recorder, the rules, ball in hand,
// the opponent's dummy cue, and the HUD under the UI root: practice statistics, the bottom
// controller (shot button, spin control, cut/follow slider), the table's buttons, the tray,
// the toast, the notices and the in-game popups.
//
// Layout is in the UI's virtual 1280 x 720 units, origin at the screen's centre. Child names
// are those the game looks up ("Pivot_LT/Inning", ...).

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UIBoxCollider.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRoot.h"
#include "game/camera/U_CameraSelector.h"
#include "game/camera/U_RealviewCamera.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/hud/U_CueDummy.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_Popup_Menu.h"
#include "game/hud/U_Popup_Ready.h"
#include "game/hud/U_Popup_Result.h"
#include "game/hud/U_Tray.h"
#include "game/hud/U_UI_Aim.h"
#include "game/menus/DS_Localization.h"
#include "game/menus/Notices.h"
#include "game/menus/PopupFrame.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/TableSession.h"
#include "game/shot/U_BallDrag.h"
#include "game/shot/U_BallDrag2_Ball8.h"
#include "game/shot/U_BallDrag_Ball8.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_Cue.h"
#include "game/table/U_Ball8.h"
#include "game/table/U_MapLoader.h"
#include "game/table/U_MapSettings.h"
#include "game/util/DS_Tools.h"
#include "game/util/U_SceneList.h"

#include <string>

namespace {

using eng::GameObject;
using eng::Vector3;

GameObject* Child(GameObject* parent, const std::string& path, Vector3 at = {}) {
    // "Pivot_LT/Inning": the pivots along the path are made as needed.
    GameObject* at_parent = parent;
    std::string rest = path;
    for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1)) {
        std::string name = rest.substr(0, slash);
        GameObject* next = at_parent->Find(name);
        at_parent = next ? next : parent->world().CreateObject(name, at_parent);
    }
    GameObject* g = parent->world().CreateObject(rest, at_parent);
    g->transform()->SetLocalPosition(at);
    return g;
}

eng::Label* Label(GameObject* parent, const std::string& path, Vector3 at, const std::string& text) {
    auto* l = Child(parent, path, at)->AddComponent<eng::Label>();
    l->depth = 10;
    l->SetText(text);
    return l;
}

eng::Button* Button(GameObject* parent, const std::string& path, Vector3 at, eng::Vector2 size,
                    const std::string& key) {
    GameObject* g = Child(parent, path, at);
    auto* tex = g->AddComponent<eng::TextureWidget>();
    tex->texturePath = "ui/button";
    tex->depth = 5;
    tex->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
    g->AddComponent<eng::UIBoxCollider>()->size = {size.x, size.y, 0};
    auto* b = g->AddComponent<eng::Button>();
    auto* label = PopupFrame::AddLabel(g, "label", key);
    label->depth = 6;
    return b;
}

// The cameras: the top view looks straight down on the table (screen right is +x, screen up
// +z), high enough for every table; the real view's rig stands behind the cue.
U_CameraSelector* BuildCameras(eng::World& world) {
    GameObject* root = world.CreateObject("Cameras");
    GameObject* top = world.CreateObject("TopCamera", root);
    top->SetTag("MainCamera");
    top->transform()->SetPosition({0, 20, 0});
    top->transform()->SetEulerAngles({90, 0, 0});
    auto* topCam = top->AddComponent<eng::Camera>();
    topCam->orthographic = true;
    topCam->orthographicSize = 9;
    topCam->nearClipPlane = 0.1f;
    topCam->farClipPlane = 100;

    GameObject* real = world.CreateObject("RealCamera", root);
    real->transform()->SetPosition({-20, 8, 0});
    real->AddComponent<eng::Camera>()->fieldOfView = 40;
    real->AddComponent<U_RealviewCamera>();

    return root->AddComponentWith<U_CameraSelector>([&](U_CameraSelector& s) { s.m_Info = {{top}, {real}}; });
}

// The cue: its object stands on the target ball and turns; "Pivot" (the visible cue) holds
// "Back", the turning point behind the ball, which holds the model. The guide rides along.
void BuildCue(eng::World& world) {
    GameObject* cue = world.CreateObject("Cue");
    GameObject* pivot = world.CreateObject("Pivot", cue);
    GameObject* back = world.CreateObject("Back", pivot);
    back->transform()->SetLocalPosition({0, 0, -1});
    GameObject* model = world.CreateObject("Model", back);
    // The aiming scheme first: the cue's creation turns it through the scheme's "SetAngle".
    cue->AddComponent<U_CueCtrlType2>();
    cue->AddComponentWith<U_Cue>([&](U_Cue& c) {
        c.m_CueTr = model->transform();
        c.m_Pivot_Model = model->transform();
    });

    GameObject* guideRoot = world.CreateObject("Guide");
    GameObject* ghost = world.CreateObject("TopPoint", guideRoot);
    auto line = [&](const char* name) {
        U_BallHitPoint::LINE l;
        l.m_Object = world.CreateObject(name, guideRoot);
        return l;
    };
    U_BallHitPoint::LINE aim = line("TopLine"), self = line("TopLineThis"), other = line("TopLineOther");
    GameObject* hit = world.CreateObject("HitPoint", cue);
    hit->AddComponentWith<U_BallHitPoint>([&](U_BallHitPoint& h) {
        h.m_TopPoint = ghost->transform();
        h.m_TopLine = aim;
        h.m_TopLineThis = self;
        h.m_TopLineOther = other;
        h.m_TopLineSharedMaterial = std::make_shared<eng::Material>();
        h.m_TopLineSharedMaterial->name = "AimLine";
        h.m_CircleMaterial = std::make_shared<eng::Material>();
        for (int i = 0; i < 2; ++i) {
            h.m_Circles[static_cast<size_t>(i)] = std::make_shared<eng::Texture>();
            h.m_Circles[static_cast<size_t>(i)]->name = i == 0 ? "Circle" : "CircleNotMine";
        }
    });

    // The opponent's cue, shown only on the opponent's turn.
    GameObject* dummy = world.CreateObject("CueDummy");
    world.CreateObject("Pivot", dummy);
    dummy->AddComponent<U_CueDummy>();
}

// The HUD, its controls and the practice statistics.
void BuildHud(eng::World& world, GameObject* ui, GameObject* uiCamera) {
    GameObject* hudObj = world.CreateObject("HUD", ui);

    // The table area: a touch on it aims (it lies under every other widget).
    GameObject* zone = Child(hudObj, "GameZone");
    auto* zoneTex = zone->AddComponent<eng::TextureWidget>();
    zoneTex->depth = -10;
    zoneTex->SetDimensions(1280, 720);
    zone->AddComponent<eng::UIBoxCollider>()->size = {1280, 720, 0};

    eng::Label* inning = Label(hudObj, "Pivot_LT/Inning", {-560, 320, 0}, "1");
    eng::Label* cushion = Label(hudObj, "Pivot_LT/Cushion", {-460, 320, 0}, "0");
    eng::Label* average = Label(hudObj, "Pivot_LT/Average", {-360, 320, 0}, "0");

    // The bottom controller stands at the HUD's origin (it is away when its y is below -10);
    // its controls sit along the bottom edge.
    GameObject* bottom = Child(hudObj, "Pivot_Bottom");
    eng::Button* shot = Button(bottom, "Btn_Shot", {520, -300, 0}, {160, 90}, "SHOT");

    // The spin control: the small marker, the enlarged control shown while dragging, the cue
    // model seen from behind.
    GameObject* aimObj = Child(bottom, "Aim", {-520, -280, 0});
    aimObj->AddComponent<eng::UIBoxCollider>()->size = {75, 75, 0};
    GameObject* point = Child(aimObj, "Point");
    GameObject* aimBig = Child(hudObj, "AimBig", {0, 0, 0});
    GameObject* pointBig = Child(aimBig, "Point");
    GameObject* cueModel = Child(aimObj, "CueModel", {0, 0, -1});
    aimObj->AddComponentWith<U_UI_Aim>([&](U_UI_Aim& a) {
        a.m_Point = point->transform();
        a.m_PointBig = pointBig->transform();
        a.m_AimBig = aimBig;
        a.m_CueModel = cueModel->transform();
    });
    aimBig->SetActive(false);

    // The cut/follow slider and its reset.
    GameObject* sliderObj = Child(bottom, "ThrowSlider", {-330, -300, 0});
    sliderObj->AddComponent<eng::UIBoxCollider>()->size = {240, 40, 0};
    GameObject* fill = Child(sliderObj, "Foreground", {-120, 0, 0});
    auto* fillSprite = fill->AddComponent<eng::Sprite>();
    fillSprite->type = eng::Sprite::Type::Filled;
    fillSprite->SetDimensions(240, 30);
    GameObject* thumb = Child(sliderObj, "Thumb");
    auto* slider = sliderObj->AddComponentWith<eng::Slider>([&](eng::Slider& s) {
        s.foreground = fillSprite;
        s.thumb = thumb->transform();
    });
    eng::Button* throwReset = Button(bottom, "Btn_ThrowReset", {-170, -300, 0}, {60, 60}, "RESET");

    eng::Button* ballMove = Button(hudObj, "Pivot_RT/Btn_BallMove", {580, 200, 0}, {100, 80}, "BALL_MOVE");
    eng::Button* ballReset = Button(hudObj, "Pivot_RT/Btn_BallReset", {580, 110, 0}, {100, 80}, "UNDO");
    eng::Button* ballDone = Button(hudObj, "Pivot_RT/Btn_BallDone", {580, 200, 0}, {100, 80}, "DONE");
    eng::Button* restart = Button(hudObj, "Pivot_RT/Btn_Restart", {580, 20, 0}, {100, 80}, "RESTART");
    GameObject* otherTurn = Child(hudObj, "Btn_CameraOtherTurn", {580, -300, 0});
    GameObject* waiting = Child(hudObj, "Waiting");
    GameObject* banner = Child(hudObj, "Banner", {0, -330, 0});
    GameObject* fineTuneObj = Child(hudObj, "Pivot_RT/FineTune", {580, -100, 0});
    auto* fineTune = fineTuneObj->AddComponent<eng::Toggle>();
    GameObject* headString = world.CreateObject("Ball8_Line");

    hudObj->AddComponentWith<U_HUD>([&](U_HUD& h) {
        h.m_Single_Inning = inning;
        h.m_Single_Cushion = cushion;
        h.m_Single_Average = average;
        h.m_ThrowSlider = slider;
        h.m_ButtonShot = shot;
        h.m_ButtonBallMove = ballMove;
        h.m_ButtonBallReset = ballReset;
        h.m_ButtonBallDone = ballDone;
        h.m_ButtonRestart = restart;
        h.m_BtnCameraOtherTurn = otherTurn;
        h.m_Waiting = waiting;
        h.m_PivotBottomController = bottom->transform();
        h.m_FineTune = fineTune;
        h.m_Ball8_Line = headString;
        h.m_Banner = banner;
    });
    throwReset->onClick.Add([] {
        if (U_HUD* h = U_HUD::S()) h->Clicked_Throw_Reset();
    });

    // The tray of pocketed eight-ball balls, beside the table.
    GameObject* trayObj = Child(hudObj, "Tray", {0, 330, 0});
    GameObject* trayTemplate = Child(trayObj, "Template");
    trayTemplate->AddComponent<eng::TextureWidget>()->SetDimensions(30, 30);
    trayTemplate->SetActive(false);
    trayObj->AddComponentWith<U_Tray>([&](U_Tray& t) { t.m_Template = trayTemplate; });

    world.CreateObject("DS_Tools")->AddComponentWith<DS_Tools>([&](DS_Tools& t) {
        t.m_UICamera = uiCamera;
        t.m_GameZone = zone;
        t.m_UIRoot = ui;
    });
}

// The in-game popups, listed in the scene's registry.
void BuildPopups(GameObject* ui, DS_ObjectManager* registry) {
    PopupFrame menu = PopupFrame::Make(ui, "Popup_Menu", {.depth = 30});
    PopupFrame::AddButton(menu.pivot, "btn_giveup", "GIVEUP", {0, 60, 0}, {280, 80});
    PopupFrame::AddButton(menu.pivot, "btn_exit", "EXIT", {0, -60, 0}, {280, 80});
    registry->m_List.push_back(menu.popup->AddComponent<U_Popup_Menu>());
    PopupFrame ready = PopupFrame::Make(ui, "Popup_Ready", {.depth = 30});
    registry->m_List.push_back(ready.popup->AddComponent<U_Popup_Ready>());
    PopupFrame result = PopupFrame::Make(ui, "Popup_Result", {.depth = 30});
    registry->m_List.push_back(result.popup->AddComponent<U_Popup_Result>());
}

} // namespace

void BuildGameBaseScene(eng::World& world) {
    world.CreateObject("Localization")->AddComponent<DS_Localization>();
    // First, so that the game state's steps reach the table from its creation on.
    world.CreateObject("TableSession")->AddComponent<TableSession>();
    CreateStateHolder(world);

    // The build's scenes, for the map loader to check the map's name against.
    world.CreateObject("SceneList")->AddComponentWith<U_SceneList>([&](U_SceneList& l) {
        for (const char* name : {"logo", "main", "GAME_BASE"})
            l.m_Scenes.emplace_back(name);
        for (int t = static_cast<int>(GameType::RANKING_WORLD_LARGE_CUSHION3);
             t <= static_cast<int>(GameType::PRACTICE_CUSHION1); ++t)
            if (const char* name = GameTypeName(static_cast<GameType>(t)); *name && world.HasScene(name))
                l.m_Scenes.emplace_back(name);
    });
    world.CreateObject("MapSettings")->AddComponentWith<U_MapSettings>([](U_MapSettings& s) {
        s.LoadFromAssets();
    });

    world.CreateObject("U_Ball8")->AddComponent<U_Ball8>();
    world.CreateObject("U_BallRec")->AddComponent<U_BallRec>();
    BuildCameras(world);
    BuildCue(world);
    GameObject* drag = world.CreateObject("BallDrag");
    drag->AddComponent<U_BallDrag>();
    drag->AddComponent<U_BallDrag_Ball8>();
    drag->AddComponent<U_BallDrag2_Ball8>();

    GameObject* ui = world.CreateObject("UI Root");
    ui->AddComponent<eng::UIRoot>();
    GameObject* uiCamera = world.CreateObject("Camera", ui);
    uiCamera->AddComponent<eng::Camera>()->orthographic = true;
    uiCamera->AddComponent<eng::UIEventSystem>();
    BuildHud(world, ui, uiCamera);
    Notices notices = Notices::Build(ui);
    BuildPopups(ui, notices.registry);

    // Last: the map of the current game type comes in once the scene above exists. A table
    // scene opened with no game type chosen shows the three-cushion practice table.
    world.CreateObject("U_MapLoader")->AddComponentWith<U_MapLoader>([](U_MapLoader& l) {
        l.m_Type = GameType::PRACTICE_WORLD_LARGE_CUSHION3;
    });
}
