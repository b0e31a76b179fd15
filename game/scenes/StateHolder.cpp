// The persistent holder and the two small scenes around the table. The start scene and the main
// menu hold what every scene with menus has (the notices and the language chooser); the start
// scene has its screen too, whose controller the scene hooks add. The menu itself is added to
// its builder by its own part.

#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRoot.h"
#include "game/menus/DS_Localization.h"
#include "game/menus/Notices.h"
#include "game/menus/PopupFrame.h"
#include "game/online/GPhotonManager.h"
#include "game/online/U_Photon.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/MapScenes.h"
#include "game/state/U_State.h"
#include "game/util/DS_KeepAlive.h"
#include "game/util/DS_Tools.h"

#include <atomic>

namespace {

std::atomic<SceneHooks*> g_SceneHooks{nullptr};

// The UI every menu scene starts from: the root, its camera with the touch handling, the
// tools that project through it, and the notices.
eng::GameObject* BuildMenuUI(eng::World& world) {
    eng::GameObject* ui = world.CreateObject("UI Root");
    ui->AddComponent<eng::UIRoot>();
    eng::GameObject* cam = world.CreateObject("Camera", ui);
    auto* camera = cam->AddComponent<eng::Camera>();
    camera->orthographic = true;
    cam->AddComponent<eng::UIEventSystem>();
    world.CreateObject("DS_Tools")->AddComponentWith<DS_Tools>([&](DS_Tools& t) {
        t.m_UICamera = cam;
        t.m_UIRoot = ui;
    });
    Notices::Build(ui);
    return ui;
}

// The start scene's screen: the three ways in, one above the other, and the status line
// below them. The platform button's caption is set by the controller for the platform.
void BuildLogoScreen(eng::GameObject* ui) {
    eng::GameObject* screen = PopupFrame::Child(ui, "LogoScene");
    constexpr eng::Vector2 size{420, 84};
    PopupFrame::AddButton(screen, "btn_glogin", "LOGIN_GOOGLE", {0, 40, 0}, size);
    PopupFrame::AddButton(screen, "btn_guest", "LOGIN_GUEST", {0, -70, 0}, size);
    PopupFrame::AddButton(screen, "btn_OfflineMode", "OFFLINE_MODE", {0, -180, 0}, size);
    PopupFrame::AddLabel(screen, "Msg", "", {0, -280, 0}, 26);
    SceneHooks::Get().BuildLogoScreen(*screen);
}

} // namespace

SceneHooks& SceneHooks::Get() {
    static NullSceneHooks null;
    SceneHooks* installed = g_SceneHooks.load(std::memory_order_acquire);
    return installed ? *installed : null;
}

void SceneHooks::Install(SceneHooks* Hooks) {
    g_SceneHooks.store(Hooks, std::memory_order_release);
}

eng::GameObject* CreateStateHolder(eng::World& world) {
    eng::GameObject* holder = world.CreateObject("U_State");
    // First on the holder: a second holder is switched off before anything else on it wakes.
    holder->AddComponent<DS_KeepAlive>();
    // The connection manager before the online client, which registers with it at its start.
    holder->AddComponent<GPhotonManager>();
    holder->AddComponent<U_Photon>();
    holder->AddComponent<U_State>();
    return holder;
}

void RegisterGameScenes(eng::World& world) {
    world.RegisterScene("logo", BuildLogoScene);
    world.RegisterScene("main", BuildMainScene);
    world.RegisterScene("GAME_BASE", BuildGameBaseScene);
    RegisterMapScenes(world);
}

void BuildLogoScene(eng::World& world) {
    world.CreateObject("Localization")->AddComponent<DS_Localization>();
    CreateStateHolder(world);
    BuildLogoScreen(BuildMenuUI(world));
}

void BuildMainScene(eng::World& world) {
    world.CreateObject("Localization")->AddComponent<DS_Localization>();
    CreateStateHolder(world);
    BuildMenuUI(world);
}
