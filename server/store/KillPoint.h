#pragma once
// Deterministic crash points for the crash tests. When the environment variable
// BILLIARDS_KILL_POINT names a point, reaching that point ends the process at once with
// SIGKILL, as a power cut would: no destructor, no flush, no commit. Unset (every real
// deployment), a point costs one look-up of the variable; a few points lie on the path of a
// purchase or a payout, none on a turn.
// The points are listed in server/store/README.md.

#include <string_view>

namespace srv {

void KillPoint(std::string_view name);

} // namespace srv
