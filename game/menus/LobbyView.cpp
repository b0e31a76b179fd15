// The per-World registry of the lobby view.

#include "game/menus/LobbyView.h"

#include "engine/core/World.h"

#include <cstdint>
#include <map>

namespace {

// One entry per World, per thread (as the current world is).
std::map<std::uint64_t, LobbyView*>& Installed() {
    static thread_local std::map<std::uint64_t, LobbyView*> installed;
    return installed;
}

std::uint64_t CurrentWorld() {
    eng::World* w = eng::World::CurrentOrNull();
    return w ? w->id() : 0;
}

} // namespace

LobbyView& LobbyView::Get() {
    static thread_local NullLobbyView null;
    auto it = Installed().find(CurrentWorld());
    return it != Installed().end() && it->second ? *it->second : null;
}

void LobbyView::Install(LobbyView* View) {
    if (View)
        Installed()[CurrentWorld()] = View;
    else
        Installed().erase(CurrentWorld());
}
