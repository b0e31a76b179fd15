#include "game/table/U_MapBaseLoader.h"

#include "engine/core/World.h"
#include "game/state/U_State.h"

using namespace eng;

void U_MapBaseLoader::Awake() {
    World& world = gameObject()->world();
    for (GameObject* g : world.FindGameObjectsWithTag("EditorObjects"))
        world.Destroy(g);
    // A map opened by itself asks the game state to open the game scene for its type (a tool's
    // world without the game scene keeps the lone map).
    if (world.ActiveSceneName() != "GAME_BASE" && world.HasScene("GAME_BASE"))
        if (U_State* state = U_State::S()) state->LoadMap(m_Type);
    world.Destroy(this);
}
