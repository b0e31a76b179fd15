#pragma once
// A headless World with what the online client lives among: the language chooser, a UI root
// with every notice, and the persistent holder (connection manager, online client, game
// state), loaded as a scene of the given name so the scene tests ("main", "GAME_BASE",
// "logo") see it. Extra objects for that scene (the start scene's controller) come from
// `extra`. The other scene names of the game are registered with the same objects (without
// the extras), so a scene load goes on as in the game, the holder surviving it.

// The player's settings (sign-in kind, account tokens, device id) go to a folder of this run:
// PracticeTestSupport.h registers it for the whole program.
#include "../PracticeTestSupport.h"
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

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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
        for (const char* other : {"logo", "main", "GAME_BASE"})
            if (scene != other) world.RegisterScene(other, [](eng::World& w) { Build(w, nullptr); });
        world.RegisterScene(scene, [this, extra](eng::World& w) { notices = Build(w, extra); });
        world.LoadScene(scene);
        photon = U_Photon::S();
        manager = GPhotonManager::S();
        state = U_State::S();
        Run(0.05f); // the start calls
    }
    ~NetplayRig() { LobbyView::Install(nullptr); }

    static Notices Build(eng::World& w, const std::function<void(eng::World&)>& extra) {
        w.CreateObject("Localization")->AddComponent<DS_Localization>();
        eng::GameObject* ui = w.CreateObject("UI Root");
        ui->AddComponent<eng::UIRoot>();
        eng::GameObject* cam = w.CreateObject("Camera", ui);
        cam->AddComponent<eng::Camera>()->orthographic = true;
        cam->AddComponent<eng::UIEventSystem>();
        Notices built = Notices::Build(ui);
        CreateStateHolder(w);
        if (extra) extra(w);
        return built;
    }

    void Run(float seconds) { headless.Advance(seconds, 1.0f / 60); }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        return headless.RunUntil(done, seconds, 1.0f / 60);
    }
    // With a real server on the other end: frames of 1/60 s with a short real pause after each,
    // so sockets and web requests get real time to answer (game time runs about four times as
    // fast as the wall clock). Ends when `done` holds or after `seconds` of game time.
    bool RunLive(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            if (done && done()) return true;
            headless.Advance(1.0f / 60, 1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return done && done();
    }
};

} // namespace netplaytest
