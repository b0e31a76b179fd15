// The persistent holder and the two small scenes around the table. The start scene and the main
// menu hold, for now, what every scene with menus has (the notices and the language chooser);
// the sign-in and the menu themselves are added to these builders by their own parts.

#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRoot.h"
#include "game/menus/DS_Localization.h"
#include "game/menus/Notices.h"
#include "game/online/GPhotonManager.h"
#include "game/online/U_Photon.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/MapScenes.h"
#include "game/state/U_State.h"
#include "game/util/DS_KeepAlive.h"
#include "game/util/DS_Tools.h"

namespace {

// The UI every menu scene starts from: the root, its camera with the touch handling, the
// tools that project through it, and the notices.
void BuildMenuUI(eng::World& world) {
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
}

} // namespace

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
    BuildMenuUI(world);
}

void BuildMainScene(eng::World& world) {
    world.CreateObject("Localization")->AddComponent<DS_Localization>();
    CreateStateHolder(world);
    BuildMenuUI(world);
}
