// The per-World registry of the platform services.

#include "game/util/PlatformServices.h"

#include "engine/core/World.h"
#include "engine/storage/Settings.h"

#include <cstdint>
#include <map>
#include <mutex>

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

namespace {
// One store for the process, and headless players sign in on threads of their own.
std::mutex g_SecretsMutex;
} // namespace

std::string NullPlatformServices::ReadSecret(const std::string& Name) {
    std::lock_guard lock(g_SecretsMutex);
    return eng::Settings::UserSecrets().GetString(Name);
}

bool NullPlatformServices::WriteSecret(const std::string& Name, const std::string& Secret) {
    std::lock_guard lock(g_SecretsMutex);
    eng::Settings& secrets = eng::Settings::UserSecrets();
    const bool had = secrets.Has(Name);
    const std::string before = secrets.GetString(Name);
    secrets.SetString(Name, Secret);
    if (secrets.Save()) return true;
    // Not kept: the store in memory says what the file says.
    if (had)
        secrets.SetString(Name, before);
    else
        secrets.Delete(Name);
    return false;
}
