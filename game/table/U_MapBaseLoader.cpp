#include "game/table/U_MapBaseLoader.h"

#include "engine/core/World.h"

using namespace eng;

void U_MapBaseLoader::Awake() {
    World& world = gameObject()->world();
    for (GameObject* g : world.FindGameObjectsWithTag("EditorObjects")) world.Destroy(g);
    // A map opened by itself asks the game state to open the game scene for its type; that
    // comes with the session flow (until then a lone map simply stays as it is).
    world.Destroy(this);
}
