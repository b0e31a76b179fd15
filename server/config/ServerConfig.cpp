#include "server/config/ServerConfig.h"

#include "engine/core/CommandLine.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace srv {
namespace {

using nlohmann::json;

} // namespace

std::vector<J_GameType::INFO> DefaultGameTypes() {
    // Type, Prize, Chalk, Chip, WinPoint, MaxShotTime, WinningPoints
    return {
        {0, 200, 0, 100, 10, 30, 10},   {1, 1000, 0, 500, 15, 30, 20},   {2, 4000, 2, 2000, 20, 25, 40},
        {100, 200, 0, 100, 10, 30, 10}, {101, 1000, 0, 500, 15, 30, 20}, {200, 200, 0, 100, 1, 40, 10},
        {201, 1000, 0, 500, 1, 35, 20},
    };
}

std::string DefaultSettingsJson() {
    return R"({"BundleVersionCode":0,"BundleVersionCode_iOS":0,"Banner_Type_NoneNormalSmart":1,"Banner_Free":1,)"
           R"("Banner_Friendly":0,"Banner_Ranking":0,"RoomWaitMin":2,"RoomWaitMax":4,"RoomWaitMin2":10,)"
           R"("RoomWaitMax2":15,"RoomWaitMinPrivate":1,"RoomWaitMaxPrivate":3,"Migration2":false,)"
           R"("AnalyticsSecond":60,"fixedDeltaTime0":0.0028,"fixedDeltaTime1":0.0038})";
}

namespace {

template <class T> bool Read(const json& obj, const char* key, T& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    try {
        out = it->get<T>();
        return true;
    } catch (const std::exception&) {
        error = std::string("config key \"") + key + "\" has the wrong type";
        return false;
    }
}

bool ParseInt(const char* text, long long lo, long long hi, long long& out) {
    std::string_view s(text);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= lo && out <= hi;
}

bool ParseBool(std::string_view s, bool& out) {
    if (s == "1" || s == "true" || s == "yes" || s == "on") return out = true, true;
    if (s == "0" || s == "false" || s == "no" || s == "off") return out = false, true;
    return false;
}

} // namespace

std::string ServerConfig::GameServerAddress(std::uint16_t boundPort) const {
    if (!publicAddress.empty()) return publicAddress;
    std::string host = bindAddress == "0.0.0.0" || bindAddress.empty() ? "127.0.0.1" : bindAddress;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(Tls() ? "wss://" : "ws://") + host + ":" + std::to_string(boundPort) + "/";
}

bool ApplyConfigJson(ServerConfig& c, const std::string& text, std::string& error) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "config file is not a JSON object";
        return false;
    }
    int port = c.port;
    bool ok =
        Read(j, "bind", c.bindAddress, error) && Read(j, "port", port, error) &&
        Read(j, "public_address", c.publicAddress, error) && Read(j, "tls_cert", c.tlsCertFile, error) &&
        Read(j, "tls_key", c.tlsKeyFile, error) && Read(j, "allow_plain_remote", c.allowPlainRemote, error) &&
        Read(j, "data_dir", c.dataDir, error) && Read(j, "database", c.database, error) &&
        Read(j, "max_frame_bytes", c.maxFrameBytes, error) &&
        Read(j, "max_connections_per_address", c.maxConnectionsPerAddress, error) &&
        Read(j, "requests_per_second", c.requestsPerSecond, error) &&
        Read(j, "request_burst", c.requestBurst, error) &&
        Read(j, "auth_timeout_ms", c.authTimeoutMs, error) &&
        Read(j, "max_frames_before_sign_in", c.maxFramesBeforeSignIn, error) &&
        Read(j, "max_bytes_before_sign_in", c.maxBytesBeforeSignIn, error) &&
        Read(j, "idle_timeout_ms", c.idleTimeoutMs, error) &&
        Read(j, "max_queued_bytes", c.maxQueuedBytes, error) &&
        Read(j, "log_queue_lines", c.logQueueLines, error) &&
        Read(j, "player_ttl_ms", c.playerTtlMs, error) &&
        Read(j, "empty_room_ttl_ms", c.emptyRoomTtlMs, error) &&
        Read(j, "ticket_ttl_ms", c.ticketTtlMs, error) &&
        Read(j, "min_version_code", c.minVersionCode, error) &&
        Read(j, "dev_platform_verifier", c.devPlatformVerifier, error) &&
        Read(j, "start_gold", c.startGold, error) && Read(j, "start_chalk_free", c.startChalkFree, error) &&
        Read(j, "server_version_code", c.serverVersionCode, error) &&
        Read(j, "server_version", c.serverVersion, error) &&
        Read(j, "interstitial_ad_time", c.interstitialAdTime, error) &&
        Read(j, "maintenance", c.maintenance, error) &&
        Read(j, "maintenance_start", c.maintenanceStart, error) &&
        Read(j, "maintenance_end", c.maintenanceEnd, error) &&
        Read(j, "maintenance_memo", c.maintenanceMemo, error) &&
        Read(j, "latest_version_code", c.latestVersionCode, error) &&
        Read(j, "force_update", c.forceUpdate, error) && Read(j, "url_android", c.urlAndroid, error) &&
        Read(j, "url_ios", c.urlIOS, error) &&
        Read(j, "show_update_info_android", c.showUpdateInfoAndroid, error) &&
        Read(j, "switch", c.remoteSwitch, error);
    if (!ok) return false;
    if (c.maxFramesBeforeSignIn < 1 || c.maxBytesBeforeSignIn < 1) {
        error =
            "config keys \"max_frames_before_sign_in\" and \"max_bytes_before_sign_in\" must be at least 1 "
            "(the sign-in itself is a frame)";
        return false;
    }
    if (port < 0 || port > 65535) {
        error = "config key \"port\" is out of range";
        return false;
    }
    c.port = static_cast<std::uint16_t>(port);
    if (auto it = j.find("settings"); it != j.end()) {
        if (!it->is_object()) {
            error = "config key \"settings\" must be an object";
            return false;
        }
        // Keys given replace the defaults; the others stay.
        json merged = json::parse(c.settingsJson, nullptr, false);
        if (!merged.is_object()) merged = json::object();
        merged.update(*it);
        c.settingsJson = merged.dump();
    }
    if (auto it = j.find("game_types"); it != j.end()) {
        J_GameType list;
        auto parsed = J_GameType::FromJSON(json{{"m_Info", *it}}.dump());
        if (!it->is_array() || !parsed) {
            error = "config key \"game_types\" must be an array of room types";
            return false;
        }
        c.gameTypes = parsed->m_Info;
    }
    return true;
}

bool ApplyEnvironment(ServerConfig& c, std::string& error) {
    auto text = [](const char* name, std::string& out) {
        if (const char* v = std::getenv(name)) out = v;
    };
    auto integer = [&](const char* name, long long lo, long long hi, auto& out) {
        const char* v = std::getenv(name);
        if (!v) return true;
        long long n;
        if (!ParseInt(v, lo, hi, n)) {
            error = std::string(name) + " must be an integer from " + std::to_string(lo) + " to " +
                    std::to_string(hi);
            return false;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(n);
        return true;
    };
    auto boolean = [&](const char* name, bool& out) {
        const char* v = std::getenv(name);
        if (!v) return true;
        if (!ParseBool(v, out)) {
            error = std::string(name) + " must be 0 or 1";
            return false;
        }
        return true;
    };
    text("BILLIARDS_BIND", c.bindAddress);
    text("BILLIARDS_PUBLIC_ADDRESS", c.publicAddress);
    text("BILLIARDS_DATA_DIR", c.dataDir);
    text("BILLIARDS_DB", c.database);
    text("BILLIARDS_TLS_CERT", c.tlsCertFile);
    text("BILLIARDS_TLS_KEY", c.tlsKeyFile);
    text("BILLIARDS_MAINTENANCE_START", c.maintenanceStart);
    text("BILLIARDS_MAINTENANCE_END", c.maintenanceEnd);
    text("BILLIARDS_MAINTENANCE_MEMO", c.maintenanceMemo);
    text("BILLIARDS_SWITCH", c.remoteSwitch);
    if (!integer("BILLIARDS_PORT", 0, 65535, c.port) ||
        !integer("BILLIARDS_MIN_VERSION_CODE", 0, 1LL << 31, c.minVersionCode) ||
        !integer("BILLIARDS_LATEST_VERSION_CODE", 0, 1LL << 31, c.latestVersionCode) ||
        !integer("BILLIARDS_SERVER_VERSION", 0, 1LL << 31, c.serverVersion) ||
        !integer("BILLIARDS_SERVER_VERSION_CODE", 0, 1LL << 31, c.serverVersionCode) ||
        !integer("BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS", 1, 1000000, c.maxConnectionsPerAddress) ||
        !integer("BILLIARDS_LOG_QUEUE_LINES", 2, 10000000, c.logQueueLines) ||
        !boolean("BILLIARDS_MAINTENANCE", c.maintenance) ||
        !boolean("BILLIARDS_ALLOW_PLAIN_REMOTE", c.allowPlainRemote) ||
        !boolean("BILLIARDS_DEV_PLATFORM_VERIFIER", c.devPlatformVerifier))
        return false;
    if (const char* v = std::getenv("BILLIARDS_REQUESTS_PER_SECOND")) {
        long long n;
        if (!ParseInt(v, 1, 1000000, n)) {
            error = "BILLIARDS_REQUESTS_PER_SECOND must be an integer from 1 to 1000000";
            return false;
        }
        c.requestsPerSecond = static_cast<double>(n);
        c.requestBurst = std::max(c.requestBurst, 2.0 * static_cast<double>(n));
    }
    if (const char* v = std::getenv("BILLIARDS_SETTINGS")) {
        json j = json::parse(v, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            error = "BILLIARDS_SETTINGS must be a JSON object";
            return false;
        }
        json merged = json::parse(c.settingsJson, nullptr, false);
        if (!merged.is_object()) merged = json::object();
        merged.update(j);
        c.settingsJson = merged.dump();
    }
    return true;
}

namespace {

const char* kAbout =
    "billiards-server: runs the multiplayer service (master and game server roles) and the web\n"
    "documents /serverinfo, /settings and /switch on one port.";

const char* kEnvironment =
    "\n"
    "Environment overrides: BILLIARDS_PORT, BILLIARDS_BIND, BILLIARDS_DATA_DIR, BILLIARDS_DB,\n"
    "BILLIARDS_TLS_CERT, BILLIARDS_TLS_KEY, BILLIARDS_PUBLIC_ADDRESS, BILLIARDS_MIN_VERSION_CODE,\n"
    "BILLIARDS_LATEST_VERSION_CODE, BILLIARDS_SERVER_VERSION, BILLIARDS_SERVER_VERSION_CODE,\n"
    "BILLIARDS_MAINTENANCE, BILLIARDS_MAINTENANCE_START, BILLIARDS_MAINTENANCE_END,\n"
    "BILLIARDS_MAINTENANCE_MEMO, BILLIARDS_SETTINGS (JSON object), BILLIARDS_SWITCH,\n"
    "BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS, BILLIARDS_REQUESTS_PER_SECOND,\n"
    "BILLIARDS_ALLOW_PLAIN_REMOTE, BILLIARDS_DEV_PLATFORM_VERIFIER.\n";

} // namespace

std::optional<ServerConfig> LoadServerConfig(int argc, const char* const* argv, std::string& error,
                                             std::string* helpText) {
    ServerConfig c;
    std::optional<std::string> configFile, dataDir, db;
    std::optional<std::uint16_t> port;
    CLI::App app(kAbout, "billiards-server");
    app.add_option("--config", configFile, "JSON configuration (keys: see server/config/README.md)");
    app.add_option("--port", port, "port to listen on; 0 picks a free one (default 7350)")
        ->check(eng::WholeNumber(0, 65535));
    app.add_option("--data-dir", dataDir,
                   "folder of the SQLite database and other server data (default server-data)");
    app.add_option("--db", db, "sqlite:PATH or a postgresql:// URL (default: SQLite in the data folder)")
        ->type_name("SETTING");
    app.footer(kEnvironment);
    std::string help;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<int> status = eng::ParseCommandLine(app, args, help, error)) {
        if (*status != 0) return std::nullopt;
        if (helpText) *helpText = help;
        return c;
    }
    if (configFile) {
        std::ifstream in(*configFile);
        if (!in) {
            error = "cannot read config file " + *configFile;
            return std::nullopt;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        c.configFile = *configFile;
        if (!ApplyConfigJson(c, ss.str(), error)) {
            error = *configFile + ": " + error;
            return std::nullopt;
        }
    }
    if (!ApplyEnvironment(c, error)) return std::nullopt;
    if (port) c.port = *port;
    if (dataDir) c.dataDir = *dataDir;
    if (db) c.database = *db;
    if (c.tlsCertFile.empty() != c.tlsKeyFile.empty()) {
        error = "a TLS certificate needs its key and the other way round";
        return std::nullopt;
    }
    return c;
}

} // namespace srv
