#pragma once
// The table maps: one scene per game type that the tables play, named after the game type
// ("PRACTICE_BALL8"), built from the table's data file. Each holds the map's D_MapBox, the
// table geometry, the rack T_BallPosition with its ball templates, and U_MapBaseLoader. The
// game scene loads one of them additively (U_MapLoader).

#include "engine/core/World.h"
#include "game/rules/GameType.h"

#include <string>
#include <vector>

// Registers the six map scenes in `world`.
void RegisterMapScenes(eng::World& world);
// The names of the registered map scenes.
std::vector<std::string> MapSceneNames();
// Builds the map of `type` into the scene being built; false (with a warning) when its data
// cannot be read.
bool BuildMapScene(eng::World& world, GameType type);
