#pragma once
// A headless World with what the online client lives among: the language chooser, a UI root
// with every notice, and the persistent holder (connection manager, online client, game
// state), loaded as a scene of the given name so the scene tests ("main", "GAME_BASE",
// "logo") see it. Extra objects for the scene (the start scene's controller) come from
// `extra`, built inside the same scene.

#include "engine/core/World.h"
#include "engine/platform/Headless.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRoot.h"
#include "game/menus/DS_Localization.h"
#include "game/menus/LobbyView.h"
#include "game/menus/Notices.h"
#include "game/online/GPhotonManager.h"
#include "game/online/U_Photon.h"
#include "game/scenes/GameScenes.h"
#include "game/state/U_State.h"

#include <functional>
#include <string>

namespace netplaytest {

// Counts what the lobby side hands the menus.
struct RecordingView final : NullLobbyView {
    int rankings = 0;
    std::vector<int> stored; // periods answered from the popup's stored list
    void TakeRanking(const J_Ranking&) override { ++rankings; }
    void ShowStoredRanking(int DWMS) override { stored.push_back(DWMS); }
};

struct NetplayRig {
    eng::World world;
    eng::Headless headless{world};
    Notices notices;
    U_Photon* photon = nullptr;
    GPhotonManager* manager = nullptr;
    U_State* state = nullptr;

    explicit NetplayRig(const std::string& scene = "main", std::function<void(eng::World&)> extra = {}) {
        headless.SetScreenSize(1280, 720);
        world.RegisterScene(scene, [this, extra](eng::World& w) {
            w.CreateObject("Localization")->AddComponent<DS_Localization>();
            eng::GameObject* ui = w.CreateObject("UI Root");
            ui->AddComponent<eng::UIRoot>();
            eng::GameObject* cam = w.CreateObject("Camera", ui);
            cam->AddComponent<eng::Camera>()->orthographic = true;
            cam->AddComponent<eng::UIEventSystem>();
            notices = Notices::Build(ui);
            CreateStateHolder(w);
            if (extra) extra(w);
        });
        world.LoadScene(scene);
        photon = U_Photon::S();
        manager = GPhotonManager::S();
        state = U_State::S();
        Run(0.05f); // the start calls
    }
    ~NetplayRig() { LobbyView::Install(nullptr); }

    void Run(float seconds) { headless.Advance(seconds, 1.0f / 60); }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        return headless.RunUntil(done, seconds, 1.0f / 60);
    }
};

} // namespace netplaytest
