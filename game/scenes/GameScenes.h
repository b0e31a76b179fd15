#pragma once
// The scenes of the game around the table maps: "logo" (start and sign-in), "main" (the main
// menu) and "GAME_BASE" (the table scene, into which the map of the chosen game type is loaded),
// and the holder of the game state that survives every scene load. RegisterGameScenes also
// registers the table maps, so a World that calls it can load any scene of the game.

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

// Registers "logo", "main", "GAME_BASE" and the table maps.
void RegisterGameScenes(eng::World& world);

// The holder kept across scene loads: the game state, the connection manager and the online
// client. A scene that brings a second holder has it destroyed at once (the first one stays).
eng::GameObject* CreateStateHolder(eng::World& world);

void BuildLogoScene(eng::World& world);
void BuildMainScene(eng::World& world);
void BuildGameBaseScene(eng::World& world);
