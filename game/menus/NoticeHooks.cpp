#include "game/menus/NoticeHooks.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

// Per thread, as the current world is.
NoticeHooks& NoticeHooks::Get() {
    static thread_local NoticeHooks hooks;
    static thread_local uint64_t world = UINT64_MAX;
    eng::World* w = eng::World::CurrentOrNull();
    uint64_t id = w ? w->id() : 0;
    if (world != id) {
        world = id;
        hooks = NoticeHooks{};
    }
    return hooks;
}

void NoticeHooks::UserLogout() const {
    if (userLogout)
        userLogout();
    else
        eng::Log::Info("notices: logout asked for, no game state to do it");
}

void NoticeHooks::ClearMaintenanceStart() const {
    if (clearMaintenanceStart) clearMaintenanceStart();
}

void NoticeHooks::OpenStorePage() const {
    if (openStorePage)
        openStorePage();
    else
        eng::Log::Info("notices: store page asked for, no platform to open it");
}
