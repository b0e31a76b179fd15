#pragma once
// Whether this build may sign in, from the server-information document: the rule alone,
// values in and values out. The start scene applies the verdict (the maintenance message, the
// new-version notice); a bot or a tool may ask the same question.

#include "game/online/records/J_ServerInfo.h"

enum class ServerInfoVerdict {
    PROCEED,     // sign in
    MAINTENANCE, // the server is under maintenance: sign out, show the window
    OLD_VERSION, // the newest build is 2 or more version codes ahead, or ahead at all with a
                 // forced update
};

// No document (unreachable, unreadable) or a skipped check lets the player in. A newest build
// exactly one version code ahead is tolerated unless the update is forced; a build as new as
// the newest (or newer) is never sent to the store. The version rule goes before maintenance.
ServerInfoVerdict CheckServerInfo(const J_ServerInfo* Info, int BuildVersionCode, bool Skip = false);

// The addition to the maintenance message: "\n\n" + local start + " ~ " + local end (a date
// that does not read shows as empty).
std::string MaintenanceWindowText(const J_ServerInfo& Info, double UtcOffsetHours);
std::string MaintenanceWindowText(const J_ServerInfo& Info);
