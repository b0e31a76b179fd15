#pragma once
// A menu scene for tests: the UI rig with the language chooser (loading the game's texts)
// and every notice, listed in the scene's registry, as a scene builder makes them.

#include "engine/ui/UiTestRig.h"

#include "game/menus/DS_Localization.h"
#include "game/menus/Notices.h"

namespace menutest {

struct MenuRig : uitest::UiRig {
    DS_Localization* localization = nullptr;
    Notices notices;

    explicit MenuRig(int width = 1280, int height = 720) : UiRig(width, height) {
        world.Build([&] {
            localization = world.CreateObject("Localization")->AddComponent<DS_Localization>();
            notices = Notices::Build(root);
        });
    }

    // Frames of 1/60 s for `seconds`.
    void Run(float seconds) { headless.Advance(seconds, 1.0f / 60); }
};

} // namespace menutest
