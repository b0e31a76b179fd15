#include "server/store/KillPoint.h"

#include <csignal>
#include <cstdlib>

namespace srv {

void KillPoint(std::string_view name) {
    // Read at every point, so a test process may arm it in a child it forks.
    const char* chosen = std::getenv("BILLIARDS_KILL_POINT");
    if (chosen && *chosen && name == chosen) std::raise(SIGKILL);
}

} // namespace srv
