#include "game/util/DS_KeepAlive.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <string>

void DS_KeepAlive::Awake() {
    eng::World& world = gameObject()->world();
    for (DS_KeepAlive* k : world.FindObjectsOfType<DS_KeepAlive>(true))
        if (k != this) {
            s_Instance = k;
            break;
        }
    if (s_Instance &&
        &s_Instance->gameObject()->world() == &world) { // a holder of another World is no duplicate
        // Inactive at once, so nothing else on the duplicate holder wakes up; gone at frame end.
        gameObject()->SetActive(false);
        world.Destroy(gameObject());
        return;
    }
    s_Instance = this;
    gameObject()->SetName(gameObject()->name() + "_" +
                          std::to_string(static_cast<int>(eng::Time::realtimeSinceStartup())));
    world.DontDestroyOnLoad(gameObject());
}
