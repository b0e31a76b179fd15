#include "server/store/KillPoint.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace srv {

void KillPoint(std::string_view name) {
    static const std::string chosen = [] {
        const char* v = std::getenv("BILLIARDS_KILL_POINT");
        return std::string(v ? v : "");
    }();
    if (!chosen.empty() && chosen == name) std::raise(SIGKILL);
}

} // namespace srv
