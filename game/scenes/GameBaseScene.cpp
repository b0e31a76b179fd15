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
#include "engine/ui/Anchor.h"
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
#include "game/camera/Standard_SmoothLookAt.h"
#include "game/camera/U_CameraSelector.h"
#include "game/camera/U_CenterPos.h"
#include "game/camera/U_RealviewCamera.h"
#include "game/camera/U_SmoothLookAt.h"
#include "game/camera/U_TopviewCamera.h"
#include "game/hud/U_ChatBalloon.h"
#include "game/hud/U_CueCtrlType1.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/hud/U_CueCtrlType3.h"
#include "game/hud/U_CueDummy.h"
#include "game/hud/U_CueLight.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_HUD_Aiming.h"
#include "game/hud/U_HUD_Shot.h"
#include "game/hud/U_ItemInfo.h"
#include "game/hud/U_LevelInfo.h"
#include "game/hud/U_Popup_Chat.h"
#include "game/hud/U_Popup_Menu.h"
#include "game/hud/U_Popup_Ready.h"
#include "game/hud/U_Popup_Result.h"
#include "game/hud/U_ResourceManager.h"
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
#include "game/shot/U_BallSyncMessage.h"
#include "game/shot/U_CoreShot.h"
#include "game/shot/U_Cue.h"
#include "game/table/U_Ball8.h"
#include "game/table/U_MapLoader.h"
#include "game/table/U_MapSettings.h"
#include "game/util/DS_Tools.h"
#include "game/util/U_SceneList.h"

#include <array>
#include <string>
#include <vector>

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
    PopupFrame::FitCaption(label, size);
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
    // The top view's scale follows the screen; its height stays high enough for every table.
    auto* topview = top->AddComponentWith<U_TopviewCamera>([&](U_TopviewCamera& t) {
        t.m_TopviewCamera = topCam;
        t.m_DefWidth = 1280;
        t.m_DefHeight = 720;
        t.m_SizeUnit = 9;
        t.m_SingleGamePos = {0, 20, 0};
        t.m_NetworkGamePos = {0, 20, 0.35f};
    });

    GameObject* real = world.CreateObject("RealCamera", root);
    real->transform()->SetPosition({-20, 8, 0});
    auto* realCam = real->AddComponent<eng::Camera>();
    realCam->fieldOfView = 40;
    auto* look = real->AddComponent<U_SmoothLookAt>();
    auto* tween = real->AddComponentWith<eng::TweenPosition>([](eng::TweenPosition& t) {
        t.duration = 1.2f;
        t.method = eng::Tween::Method::EaseInOut;
        t.ignoreTimeScale = false;
    });
    real->AddComponentWith<U_RealviewCamera>([&](U_RealviewCamera& r) {
        r.m_Camera = realCam;
        r.m_SmoothLookAt = look;
        r.m_Tweener = tween;
    });

    // The automatic views' viewpoints: high over each corner and each side, and the point
    // the camera looks at during a shot.
    std::vector<eng::Ref<eng::Transform>> viewpoints;
    const Vector3 points[] = {{-18, 9, 0},    {18, 9, 0},    {0, 11, -13},  {0, 11, 13},
                              {-15, 10, -10}, {15, 10, -10}, {-15, 10, 10}, {15, 10, 10}};
    for (size_t i = 0; i < 8; ++i) {
        GameObject* p = world.CreateObject("CamPos_" + std::to_string(i), root);
        p->transform()->SetPosition(points[i]);
        viewpoints.push_back(p->transform());
    }
    GameObject* centre = world.CreateObject("CenterPos", root);
    centre->transform()->SetPosition({0, 0.3f, 0});
    centre->AddComponent<U_CenterPos>();

    return root->AddComponentWith<U_CameraSelector>([&](U_CameraSelector& s) {
        s.m_Info = {{top, {}, {}, {}}, {real, {}, {}, {}}};
        s.m_CamPos = viewpoints;
        s.m_CenterPos = centre->transform();
        s.m_TopviewCamera = topview;
    });
}

// The cue: its object stands on the target ball and turns; "Pivot" (the visible cue) holds
// "Back", the turning point behind the ball, which holds the model. The guide rides along.
void BuildCue(eng::World& world) {
    GameObject* cue = world.CreateObject("Cue");
    GameObject* pivot = world.CreateObject("Pivot", cue);
    GameObject* back = world.CreateObject("Back", pivot);
    back->transform()->SetLocalPosition({0, 0, -1});
    GameObject* model = world.CreateObject("Model", back);
    // The real view's orbit: the pitch pivot and, behind it, the eye the camera stands at.
    GameObject* pivotX = world.CreateObject("CameraPivotX", cue);
    pivotX->transform()->SetLocalEulerAngles({24, 0, 0});
    GameObject* eye = world.CreateObject("DummyEye", pivotX);
    eye->transform()->SetLocalPosition({0, 0, -5});
    // The aiming schemes first: the cue's creation turns it through their "SetAngle".
    cue->AddComponent<U_CueCtrlType1>();
    cue->AddComponent<U_CueCtrlType2>();
    cue->AddComponentWith<U_CueCtrlType3>([&](U_CueCtrlType3& c) {
        c.m_CameraPivotX = pivotX->transform();
        c.m_DummyEye = eye->transform();
    });
    if (U_CameraSelector* selector = U_CameraSelector::S()) selector->m_Dummy_Eye = eye->transform();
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
    GameObject* dummyPivot = world.CreateObject("Pivot", dummy);
    world.CreateObject("Model", dummyPivot)->transform()->SetLocalPosition({0, 0, -1});
    dummy->AddComponent<U_CueDummy>();

    // The light that rides on the cue.
    world.CreateObject("CueLight")->AddComponent<U_CueLight>();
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

    // The three plate groups the camera selector switches: practice, network carom, network
    // eight-ball.
    GameObject* single = Child(hudObj, "HUD_Single");
    eng::Label* inning = Label(single, "Pivot_LT/Inning", {-560, 320, 0}, "1");
    eng::Label* cushion = Label(single, "Pivot_LT/Cushion", {-460, 320, 0}, "0");
    eng::Label* average = Label(single, "Pivot_LT/Average", {-360, 320, 0}, "0");
    GameObject* network = Child(hudObj, "HUD_Network");
    GameObject* networkBall8 = Child(hudObj, "HUD_Ball8");
    network->SetActive(false);
    networkBall8->SetActive(false);

    // A plate: nickname, points, flag, turn line (and the TV bar's high run, the eight-ball
    // bar's seven balls).
    auto plate = [&](GameObject* parent, const std::string& path, Vector3 at, bool tv, bool ball8) {
        U_HUD::INFO info;
        GameObject* root = Child(parent, path, at);
        info.m_Nickname = Label(root, "Nickname", {0, 14, 0}, "");
        info.m_Points = Label(root, "Points", {0, -14, 0}, "0");
        auto* flag = Child(root, "Flag", {-120, 0, 0})->AddComponent<eng::Sprite>();
        flag->SetDimensions(40, 28);
        info.m_Flag = flag;
        GameObject* turn = Child(root, "TurnLine", {0, -34, 0});
        turn->AddComponent<eng::Sprite>()->SetDimensions(220, 6);
        turn->SetActive(false);
        info.m_TurnLine = turn;
        if (tv) info.m_Highrun = Label(root, "Highrun", {90, -14, 0}, "0");
        if (ball8)
            for (int b = 0; b < 7; ++b) {
                auto* tex = Child(root, "Ball_" + std::to_string(b), {-60.0f + 22 * b, -54, 0})
                                ->AddComponent<eng::TextureWidget>();
                tex->SetDimensions(20, 20);
                tex->gameObject()->SetActive(false);
                info.m_Balls.push_back(tex);
            }
        return info;
    };
    std::vector<U_HUD::INFO> top = {plate(network, "Pivot_Top/PlayerWhite", {-300, 320, 0}, false, false),
                                    plate(network, "Pivot_Top/PlayerYellow", {300, 320, 0}, false, false)};
    std::vector<U_HUD::INFO> top8 = {
        plate(networkBall8, "Pivot_Top/PlayerWhite", {-300, 320, 0}, false, true),
        plate(networkBall8, "Pivot_Top/PlayerYellow", {300, 320, 0}, false, true)};
    // A tap on a top plate asks for that player's card.
    for (const char* name : {"Pivot_Top/PlayerWhite", "Pivot_Top/PlayerYellow"}) {
        GameObject* root = network->Find(name);
        root->AddComponent<eng::UIBoxCollider>()->size = {220, 60, 0};
        bool white = std::string(name).ends_with("White");
        root->AddComponent<eng::Button>()->onClick.Add([white] {
            if (U_HUD* h = U_HUD::S()) white ? h->Clicked_UserInfo_White() : h->Clicked_UserInfo_Yellow();
        });
    }
    GameObject* tvGroup = Child(network, "TV");
    GameObject* tvUIs = Child(tvGroup, "UIs");
    std::vector<U_HUD::INFO> tv = {plate(tvUIs, "PlayerWhite", {-300, -250, 0}, true, false),
                                   plate(tvUIs, "PlayerYellow", {300, -250, 0}, true, false)};
    eng::Label* inningTop = Label(network, "Pivot_Top/Inning", {0, 320, 0}, "0");
    eng::Label* inningTV = Label(tvUIs, "Inning", {0, -250, 0}, "0");
    auto clock = [&](GameObject* parent) {
        eng::Label* l = Label(parent, "Pivot_Top/ShotTime", {0, 290, 0}, "0");
        l->gameObject()
            ->AddComponentWith<eng::TweenScale>([](eng::TweenScale& t) {
                t.from = {1, 1, 1};
                t.to = {1.3f, 1.3f, 1};
                t.duration = 0.5f;
                t.style = eng::Tween::Style::PingPong;
            })
            ->SetEnabled(false);
        return l;
    };
    eng::Label* shotTime = clock(network);
    eng::Label* shotTime8 = clock(networkBall8);
    auto* ring = Child(tvUIs, "ShotTimeRing", {0, -220, 0})->AddComponent<eng::Sprite>();
    ring->type = eng::Sprite::Type::Filled;
    ring->SetDimensions(60, 60);
    std::array<eng::Ref<GameObject>, 2> finals;
    for (int i = 0; i < 2; ++i) {
        finals[static_cast<size_t>(i)] = Child(
            network, i == 0 ? "Pivot_Top/PlayerWhite/Final3Cushion" : "Pivot_Top/PlayerYellow/Final3Cushion",
            {0, 40, 0});
        finals[static_cast<size_t>(i)]->AddComponent<eng::Sprite>()->SetDimensions(30, 30);
    }
    std::array<eng::Ref<eng::Button>, 2> chat = {
        Button(network, "Pivot_Top/PlayerWhite/Btn_Chat", {-160, 0, 0}, {60, 60}, "CHAT"),
        Button(network, "Pivot_Top/PlayerYellow/Btn_Chat", {160, 0, 0}, {60, 60}, "CHAT")};
    for (auto& c : chat)
        c->gameObject()->SetTag("Button_Chat");
    GameObject* effect = Child(hudObj, "EffectMsg");
    effect->AddComponent<eng::Label>()->depth = 20;
    effect->SetActive(false);

    // The bottom controller stands at the HUD's origin (it is away when its y is below -10);
    // its controls sit along the bottom edge.
    GameObject* bottom = Child(hudObj, "Pivot_Bottom");
    eng::Button* shot = Button(bottom, "Btn_Shot", {520, -300, 0}, {160, 90}, "SHOT");

    // The power control: press it, pull the drag rightwards along the bar, let go. The cue
    // model of the power view pulls back with the power and strikes.
    GameObject* power = Child(bottom, "ShotPower", {160, -300, 0});
    power->AddComponent<eng::UIBoxCollider>()->size = {340, 70, 0};
    Child(power, "startPoint", {-150, 0, 0});
    auto* dragMarker = Child(power, "drag", {-150, 0, 0})->AddComponent<eng::Sprite>();
    dragMarker->SetDimensions(40, 60);
    auto* bar = Child(power, "Bar", {-150, 0, 0})->AddComponent<eng::Sprite>();
    bar->type = eng::Sprite::Type::Filled;
    bar->SetDimensions(312, 24);
    GameObject* powerCue = Child(power, "PivotCue", {0, 30, 0});
    powerCue->AddComponent<eng::Sprite>()->SetDimensions(300, 10);
    auto* strike =
        powerCue->AddComponentWith<eng::TweenPosition>([](eng::TweenPosition& t) { t.duration = 0.1f; });
    power->AddComponentWith<U_HUD_Shot>([&](U_HUD_Shot& p) {
        p.m_Cue = bar;
        p.m_PivotCue = powerCue->transform();
        p.m_Tweener = strike;
    });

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
    GameObject* otherTurn = Child(hudObj, "Pivot_RB/Btn_CameraOtherTurn", {580, -300, 0});
    GameObject* waiting = Child(hudObj, "Waiting");
    GameObject* banner = Child(hudObj, "Banner", {0, -330, 0});
    GameObject* fineTuneObj = Child(hudObj, "Pivot_RT/FineTune", {580, -100, 0});
    fineTuneObj->AddComponent<eng::UIBoxCollider>()->size = {100, 80, 0};
    fineTuneObj->AddComponent<eng::TextureWidget>()->SetDimensions(100, 80);
    auto* fineTune = fineTuneObj->AddComponent<eng::Toggle>();
    GameObject* hints = Child(hudObj, "FineTuneHint", {0, 120, 0});
    auto* hintTween = hints->AddComponentWith<eng::TweenAlpha>([](eng::TweenAlpha& t) { t.duration = 2; });
    hintTween->SetEnabled(false);
    GameObject* hintObjs[4];
    const char* hintNames[4] = {"TopFineTune", "TopNormal", "3DFineTune", "3DNormal"};
    const char* hintKeys[4] = {"HINT_TOP_FINE_TUNE", "HINT_TOP_NORMAL", "HINT_3D_FINE_TUNE",
                               "HINT_3D_NORMAL"};
    for (int i = 0; i < 4; ++i) {
        hintObjs[i] = Child(hints, hintNames[i]);
        PopupFrame::AddLabel(hintObjs[i], "label", hintKeys[i]);
        hintObjs[i]->SetActive(false);
    }
    eng::Button* cameraButton = Button(hudObj, "Pivot_RT/Btn_Camera", {580, 290, 0}, {100, 70}, "CAMERA");
    eng::Button* menuButton = Button(hudObj, "Pivot_LT/Btn_Menu", {-580, 250, 0}, {100, 70}, "MENU");

    // The contact-thickness display: the cue ball and the ball it will meet.
    GameObject* aiming = Child(hudObj, "Aiming", {-420, 200, 0});
    auto* myBall = Child(aiming, "My")->AddComponent<eng::TextureWidget>();
    myBall->SetDimensions(64, 64);
    auto* otherBall = Child(aiming, "Other")->AddComponent<eng::TextureWidget>();
    otherBall->SetDimensions(64, 64);
    aiming->AddComponentWith<U_HUD_Aiming>([&](U_HUD_Aiming& a) {
        a.m_My = myBall;
        a.m_Other = otherBall;
        a.m_Size = 64;
    });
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
        h.m_InfoTop = top;
        h.m_InfoTop_Ball8 = top8;
        h.m_InfoTV = tv;
        h.m_InningTop = inningTop;
        h.m_InningTV = inningTV;
        h.m_ShotTimeTop = shotTime;
        h.m_ShotTimeTop_Ball8 = shotTime8;
        h.m_ShotTimeTV = ring;
        h.m_Final3Cushion = finals;
        h.m_ButtonChat = chat;
        h.m_ButtonCamera = cameraButton;
        h.m_ButtonMenu = menuButton;
        h.m_EffectMsg = effect;
        h.m_TV_UIs = tvUIs;
        h.m_FineTuneTweener = hintTween;
        h.m_TopFineTuneObj = hintObjs[0];
        h.m_TopNormalObj = hintObjs[1];
        h.m_3DFineTuneObj = hintObjs[2];
        h.m_3DNormalObj = hintObjs[3];
        // The edges' pivots keep inside the safe area (at the screen's centre, offset by it).
        auto anchor = [&](const char* path) {
            GameObject* g = hudObj->Find(path);
            return g ? g->AddComponent<eng::Anchor>() : nullptr;
        };
        h.pivotLeft = anchor("Pivot_LT");
        h.pivotLeftSingle = anchor("HUD_Single/Pivot_LT");
        h.pivotRight = anchor("Pivot_RT");
        h.pivotRightBottom = anchor("Pivot_RB");
    });
    if (U_CameraSelector* selector = U_CameraSelector::S()) {
        for (U_CameraSelector::INFO& info : selector->m_Info) {
            info.m_HUD = network;
            info.m_HUD_Single = single;
            info.m_HUD_Ball8 = networkBall8;
        }
        // The hit-point marker over the spin control faces the camera.
        GameObject* marker = Child(hudObj, "HitpointMarker", {-520, -200, 0});
        selector->m_HUD_Hitpoint_LookAt = marker->AddComponent<Standard_SmoothLookAt>();
    }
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
    eng::World& world = ui->world();
    auto button = [](GameObject* g) { return g->GetComponent<eng::Button>(); };
    auto label = [](GameObject* parent, const std::string& name, Vector3 at) {
        eng::Label* l = PopupFrame::AddLabel(parent, name, "");
        l->transform()->SetLocalPosition(at);
        l->depth = 35;
        return l;
    };

    PopupFrame menu = PopupFrame::Make(ui, "Popup_Menu", {.depth = 30});
    GameObject* giveup = PopupFrame::AddButton(menu.pivot, "btn_giveup", "GIVEUP", {0, 60, 0}, {280, 80});
    GameObject* exit = PopupFrame::AddButton(menu.pivot, "btn_exit", "EXIT", {0, -60, 0}, {280, 80});
    registry->m_List.push_back(menu.popup->AddComponentWith<U_Popup_Menu>([&](U_Popup_Menu& m) {
        m.m_Giveup = button(giveup);
        m.m_Exit = button(exit);
    }));

    // The ready popup: the two players side by side.
    PopupFrame ready = PopupFrame::Make(ui, "Popup_Ready", {.depth = 30});
    registry->m_List.push_back(ready.popup->AddComponentWith<U_Popup_Ready>([&](U_Popup_Ready& r) {
        r.m_Title = label(ready.pivot, "title", {0, 200, 0});
        r.m_SubTitle = label(ready.pivot, "subtitle", {0, 160, 0});
        for (int i = 0; i < 2; ++i) {
            GameObject* side = PopupFrame::Child(ready.pivot, i == 0 ? "Player1" : "Player2",
                                                 {i == 0 ? -280.0f : 280.0f, 0, 0});
            U_Popup_Ready::INFO& info = r.m_Info[static_cast<size_t>(i)];
            info.m_Level = label(side, "level", {0, 110, 0});
            info.m_Nickname = label(side, "nickname", {0, 80, 0});
            info.m_Flag = PopupFrame::Child(side, "flag", {-120, 80, 0})->AddComponent<eng::Sprite>();
            info.m_Rank = label(side, "rank", {0, 40, 0});
            info.m_RankWeekly = label(side, "rank_weekly", {0, 10, 0});
            info.m_Average = label(side, "average", {0, -20, 0});
            info.m_WinningAverage = label(side, "winning_average", {0, -50, 0});
            info.m_WinningPoints = label(side, "winning_points", {0, -80, 0});
        }
    }));

    // The result popup.
    PopupFrame result = PopupFrame::Make(ui, "Popup_Result", {.depth = 30});
    GameObject* ok = PopupFrame::AddButton(result.pivot, "btn_ok", "OK", {-150, -230, 0}, {240, 80});
    GameObject* rematch =
        PopupFrame::AddButton(result.pivot, "btn_rematch", "REMATCH", {150, -230, 0}, {240, 80});
    auto* resultPopup = result.popup->AddComponentWith<U_Popup_Result>([&](U_Popup_Result& r) {
        r.m_Pivot = result.pivot->transform();
        r.m_RematchButton = button(rematch);
        r.m_Title = label(result.pivot, "title", {0, 230, 0});
        r.m_SubTitle = label(result.pivot, "subtitle", {0, 195, 0});
        for (int i = 0; i < 2; ++i) {
            GameObject* side = PopupFrame::Child(result.pivot, i == 0 ? "Player1" : "Player2",
                                                 {i == 0 ? -280.0f : 280.0f, 0, 0});
            U_Popup_Result::INFO& info = r.m_Info[static_cast<size_t>(i)];
            info.m_Level = label(side, "level", {0, 150, 0});
            info.m_Nickname = label(side, "nickname", {0, 120, 0});
            info.m_Flag = PopupFrame::Child(side, "flag", {-120, 120, 0})->AddComponent<eng::Sprite>();
            info.m_WinnerIcon = PopupFrame::Child(side, "winner", {120, 120, 0})->AddComponent<eng::Sprite>();
            info.m_WLD = label(side, "wld", {0, 90, 0});
            info.m_Points = label(side, "points", {0, 60, 0});
            info.m_Inning = label(side, "inning", {0, 30, 0});
            info.m_Average = label(side, "average", {0, 0, 0});
            info.m_Highrun = label(side, "highrun", {0, -30, 0});
            info.m_WinningPoints = label(side, "winning_points", {0, -60, 0});
            info.m_Gold = label(side, "gold", {0, -90, 0});
        }
    });
    button(ok)->onClick.Add([resultPopup] { resultPopup->OnClicked_OK(); });
    button(rematch)->onClick.Add([resultPopup] { resultPopup->OnClicked_Rematch(); });
    registry->m_List.push_back(resultPopup);

    // The chat popup and the two balloons over the plates.
    PopupFrame chat = PopupFrame::Make(ui, "Popup_Chat", {.depth = 30});
    GameObject* items = PopupFrame::Child(chat.pivot, "Items", {0, 150, 0});
    PopupFrame::Child(items, "Placeholder");
    GameObject* cursor = PopupFrame::Child(chat.pivot, "Cursor", {0, 10000, 0});
    cursor->AddComponent<eng::Sprite>()->SetDimensions(380, 60);
    // The balloons stand over the plates of both network HUDs ("Pivot_Top/PlayerWhite/ChatBalloon").
    auto balloonsOf = [&](GameObject* group) {
        std::array<eng::Ref<U_ChatBalloon>, 2> balloons;
        for (int i = 0; i < 2; ++i) {
            GameObject* plate =
                group ? group->Find(i == 0 ? "Pivot_Top/PlayerWhite" : "Pivot_Top/PlayerYellow") : nullptr;
            GameObject* b = world.CreateObject("ChatBalloon", plate ? plate : ui);
            b->transform()->SetLocalPosition({0, -80, 0});
            GameObject* body = PopupFrame::Child(b, "Balloon");
            eng::Label* text = label(body, "text", {});
            auto* pop = body->AddComponentWith<eng::TweenScale>([](eng::TweenScale& t) {
                t.from = {0.5f, 0.5f, 1};
                t.duration = 0.2f;
            });
            pop->SetEnabled(false);
            body->SetActive(false);
            balloons[static_cast<size_t>(i)] = b->AddComponentWith<U_ChatBalloon>([&](U_ChatBalloon& c) {
                c.m_Balloon = body;
                c.m_Text = text;
                c.m_Tweener = {pop};
            });
        }
        return balloons;
    };
    GameObject* hud = ui->Find("HUD");
    std::array<eng::Ref<U_ChatBalloon>, 2> balloons = balloonsOf(hud ? hud->Find("HUD_Network") : nullptr);
    std::array<eng::Ref<U_ChatBalloon>, 2> balloons8 = balloonsOf(hud ? hud->Find("HUD_Ball8") : nullptr);
    registry->m_List.push_back(chat.popup->AddComponentWith<U_Popup_Chat>([&](U_Popup_Chat& c) {
        c.m_Pivot = items->transform();
        c.m_Cursor = cursor->transform();
        c.m_ChatBalloon = balloons;
        c.m_ChatBalloon_Ball8 = balloons8;
    }));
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
    world.CreateObject("U_CoreShot")->AddComponent<U_CoreShot>();
    world.CreateObject("U_BallSyncMessage")->AddComponent<U_BallSyncMessage>();
    world.CreateObject("U_LevelInfo")->AddComponent<U_LevelInfo>();
    world.CreateObject("U_ItemInfo")->AddComponent<U_ItemInfo>();
    world.CreateObject("U_ResourceManager")->AddComponent<U_ResourceManager>();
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
