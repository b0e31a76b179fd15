#pragma once
// The three small web documents the client fetches over plain HTTP GET on the server's
// port: /serverinfo (J_ServerInfo), /settings (J_Settings) and /switch (one integer), each
// made from the server's configuration.

#include "server/config/ServerConfig.h"
#include "server/transport/Connection.h"

#include <functional>
#include <string_view>

namespace srv {

class WebDocuments {
public:
    // `inMaintenance` tells whether maintenance is on right now.
    WebDocuments(const ServerConfig& config, std::function<bool()> inMaintenance);

    HttpReply Serve(std::string_view target) const;

    std::string ServerInfoJson() const;
    std::string SettingsJson() const;

private:
    const ServerConfig& m_Config;
    std::function<bool()> m_InMaintenance;
};

} // namespace srv
