/*
 * Answers GET targets with small documents built afresh from the configuration on each call, so
 * nothing is cached here. Serve picks the document by path and calls the matching builder; the
 * maintenance flag comes from a callback, so it can follow a running window. The configuration is
 * held by reference and must outlive this object.
 */
#include "server/http/WebDocuments.h"

#include "game/online/records/J_ServerInfo.h"
#include "game/online/records/J_Settings.h"
#include "game/online/records/RecordDate.h"

namespace srv {

WebDocuments::WebDocuments(const ServerConfig& config, std::function<bool()> inMaintenance)
    : m_Config(config), m_InMaintenance(std::move(inMaintenance)) {}

std::string WebDocuments::ServerInfoJson() const {
    J_ServerInfo info;
    info.VersionCode = m_Config.latestVersionCode;
    // An unset callback counts as no maintenance; calling an empty std::function would throw.
    info.Maintenance = m_InMaintenance && m_InMaintenance();
    // The window travels in UTC; without one, both ends read "now" so they still parse.
    auto start = RecordDate::Parse(m_Config.maintenanceStart);
    auto end = RecordDate::Parse(m_Config.maintenanceEnd);
    // Read once, so both ends are equal when neither is configured. Each end falls back
    // separately.
    std::string now = RecordDate::NowUtc().ToString();
    info.StartDate = start ? start->ToString() : now;
    info.EndDate = end ? end->ToString() : now;
    info.URL_Android = m_Config.urlAndroid;
    info.URL_IOS = m_Config.urlIOS;
    info.ForceUpdate = m_Config.forceUpdate;
    info.ShowUpdateInfo_Android = m_Config.showUpdateInfoAndroid;
    return info.ToJSON();
}

std::string WebDocuments::SettingsJson() const {
    // Through the record, so the document has exactly its fields, in its order.
    auto settings = J_Settings::FromJSON(m_Config.settingsJson);
    // Settings text that does not parse yields the record's defaults instead of an error.
    return settings ? settings->ToJSON() : J_Settings{}.ToJSON();
}

HttpReply WebDocuments::Serve(std::string_view target) const {
    // Drops the query: "/settings?v=3" is served as "/settings". Without a '?' find gives npos and
    // the whole target is kept.
    std::string_view path = target.substr(0, target.find('?'));
    HttpReply reply;
    reply.status = 200;
    if (path == "/serverinfo") {
        reply.contentType = "application/json";
        reply.body = ServerInfoJson();
    } else if (path == "/settings") {
        reply.contentType = "application/json";
        reply.body = SettingsJson();
    } else if (path == "/switch") {
        reply.body = m_Config.remoteSwitch;
    } else {
        reply.status = 404;
        reply.body = "not found\n";
    }
    return reply;
}

} // namespace srv
