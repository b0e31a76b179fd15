#pragma once
// The online client's part of the scenes the builders make (game/scenes' SceneHooks): the
// start scene's controller, U_LogoScene, on the start scene's screen, with the screen's three
// buttons bound to its Clicked_ handlers. The client's start-up installs these hooks once,
// before its first scene; headless tests that load the start scene the game's way do too.

#include "game/scenes/GameScenes.h"

class NetplayScenes final : public SceneHooks {
public:
    void BuildLogoScreen(eng::GameObject& Screen) override;

    // Installs the one instance of the program (it lives as long as the program).
    static void Install();
};
