// The per-World registry of the platform services.

#include "game/util/PlatformServices.h"

#include "engine/core/World.h"

#include <cstdint>
#include <map>

namespace {

std::map<std::uint64_t, PlatformServices*>& Installed() {
    static thread_local std::map<std::uint64_t, PlatformServices*> installed;
    return installed;
}

std::uint64_t CurrentWorld() {
    eng::World* w = eng::World::CurrentOrNull();
    return w ? w->id() : 0;
}

} // namespace

PlatformServices& PlatformServices::Get() {
    static thread_local NullPlatformServices null;
    auto it = Installed().find(CurrentWorld());
    return it != Installed().end() && it->second ? *it->second : null;
}

void PlatformServices::Install(PlatformServices* Services) {
    if (Services)
        Installed()[CurrentWorld()] = Services;
    else
        Installed().erase(CurrentWorld());
}
