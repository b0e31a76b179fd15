#pragma once
// The scenes of the game around the table maps: "logo" (start and sign-in), "main" (the main
// menu) and "GAME_BASE" (the table scene, into which the map of the chosen game type is loaded),
// and the holder of the game state that survives every scene load. RegisterGameScenes also
// registers the table maps, so a World that calls it can load any scene of the game.

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

// What the layers above the scene builders add to the screens the builders make: the start
// scene's controller belongs to the online client (game/netplay), which a builder may not
// name. The program's start-up installs the real hooks once, before any World loads a scene,
// and keeps them alive while scenes load; until then the null hooks add nothing, and the
// start scene is a screen without a controller (tests of other parts load it so).
class SceneHooks {
public:
    virtual ~SceneHooks() = default;

    // The start scene's screen object, its buttons and status line already under it; called
    // while the scene is built, so what is added wakes with the scene.
    virtual void BuildLogoScreen(eng::GameObject& Screen) = 0;

    // The hooks installed for the program, or the null hooks.
    static SceneHooks& Get();
    // nullptr goes back to the null hooks.
    static void Install(SceneHooks* Hooks);
};

class NullSceneHooks final : public SceneHooks {
public:
    void BuildLogoScreen(eng::GameObject& /*Screen*/) override {}
};

// Registers "logo", "main", "GAME_BASE" and the table maps.
void RegisterGameScenes(eng::World& world);

// The holder kept across scene loads: the game state, the connection manager and the online
// client. A scene that brings a second holder has it destroyed at once (the first one stays).
eng::GameObject* CreateStateHolder(eng::World& world);

// "logo": the notices, the holder and the start scene's screen, the object "LogoScene" under
// the UI root with the buttons "btn_glogin", "btn_guest" and "btn_OfflineMode" and the status
// line "Msg". Its controller comes from SceneHooks::BuildLogoScreen.
void BuildLogoScene(eng::World& world);
void BuildMainScene(eng::World& world);
void BuildGameBaseScene(eng::World& world);
