#include "game/netplay/ServerInfoCheck.h"

ServerInfoVerdict CheckServerInfo(const J_ServerInfo* Info, int BuildVersionCode, bool Skip) {
    if (Skip || !Info) return ServerInfoVerdict::PROCEED;
    const long long lead = static_cast<long long>(Info->VersionCode) - BuildVersionCode;
    // A forced update concerns the builds older than the newest; the newest itself plays on.
    if (lead >= 2 || (Info->ForceUpdate && lead >= 1)) return ServerInfoVerdict::OLD_VERSION;
    return Info->Maintenance ? ServerInfoVerdict::MAINTENANCE : ServerInfoVerdict::PROCEED;
}

std::string MaintenanceWindowText(const J_ServerInfo& Info, double UtcOffsetHours) {
    return "\n\n" + Info.GetLocalStartDate(UtcOffsetHours) + " ~ " + Info.GetLocalEndDate(UtcOffsetHours);
}

std::string MaintenanceWindowText(const J_ServerInfo& Info) {
    return "\n\n" + Info.GetLocalStartDate() + " ~ " + Info.GetLocalEndDate();
}
