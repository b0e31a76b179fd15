#pragma once
// Everything the server reads at start: command line, one JSON config file, then
// environment overrides (BILLIARDS_*), in that order of increasing priority except that the
// command line wins over all. See README.md beside this file for every key.

#include "game/online/records/J_GameType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace srv {

// The ranking rooms offered when the configuration names none.
std::vector<J_GameType::INFO> DefaultGameTypes();
// The remote settings served when the configuration changes none: the client's own defaults.
std::string DefaultSettingsJson();

struct ServerConfig {
    // Network
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 7350; // 0 picks a free port
    std::string publicAddress; // address the master hands out for the game server; empty: from bind/port
    std::string tlsCertFile;   // PEM; with the key, the port speaks wss and https only
    std::string tlsKeyFile;
    bool allowPlainRemote = false; // plain ws on an address other than loopback

    // The JSON file the settings came from (--config); empty when none was given.
    std::string configFile;
    // The command line it was loaded from (without the program's name): a reload reads the
    // same sources again.
    std::vector<std::string> arguments;

    // Storage
    std::string dataDir = "server-data";
    std::string database; // "sqlite:PATH", "postgresql://..."; empty: SQLite file in dataDir

    // Limits
    std::size_t maxFrameBytes = 64 * 1024;
    int maxConnectionsPerAddress = 16;
    double requestsPerSecond = 120; // sustained per connection
    double requestBurst = 240;
    int authTimeoutMs = 10000;                    // a connection must sign in within this
    int maxFramesBeforeSignIn = 8;                // frames and bytes a connection may send before it
    std::size_t maxBytesBeforeSignIn = 16 * 1024; // has signed in (the Authenticate included)
    int idleTimeoutMs = 15000;                    // no frame (nor ping answer) for this long closes it
    std::size_t maxQueuedBytes = 1 << 20;         // a reader this far behind is dropped
    std::size_t logQueueLines = 8192; // log lines waiting for a slow reader of the log; more are dropped

    // What one remote address (many phones share one behind a carrier NAT) and one connection
    // may create: rates per minute with a burst; a rate of 0 turns its limit off.
    double newAccountsPerMinute = 30; // per address
    double newAccountBurst = 60;
    double roomsPerMinutePerAddress = 600;
    double roomBurstPerAddress = 300;
    double roomsPerMinutePerSession = 20;
    double roomBurstPerSession = 10;
    std::size_t maxRoomPropertyBytes = 4096; // one room's property names and values together

    // Rooms
    int playerTtlMs = 30000;    // an inactive player's slot
    int emptyRoomTtlMs = 30000; // a room nobody is active in
    int ticketTtlMs = 3600000;  // a session ticket for the game server role
    // A striker silent for the room's shot time plus this long loses the turn (server/game/RULES.md).
    int turnGraceMs = 10000;
    // How often the running server looks for purse changes an operator made beside it.
    int operatorPollMs = 1000;

    // Sign-in and accounts
    int minVersionCode = 0;           // older builds are refused with "1"
    bool devPlatformVerifier = false; // accept platform ids without a real check (development only)
    std::int64_t startGold = 1000;
    std::int64_t startChalkFree = 10;
    // The shop, rewards and rankings: the folder with items/ (the item catalogue, exchange
    // tiers and video offers), and a shift of the server's UTC clock for the money and ranking
    // code (tests move it across period boundaries; 0 in real use).
    std::string assetsDir = "assets";
    std::int64_t clockOffsetSeconds = 0;

    // What USERINFO carries
    int serverVersionCode = 10;
    int serverVersion = 25;
    float interstitialAdTime = 180;

    // Maintenance: on while `maintenance` is set or the window is running (UTC texts).
    bool maintenance = false;
    std::string maintenanceStart;
    std::string maintenanceEnd;
    std::string maintenanceMemo;

    // The server-information document
    int latestVersionCode = 0;
    bool forceUpdate = false;
    std::string urlAndroid;
    std::string urlIOS;
    bool showUpdateInfoAndroid = false;

    // The remote settings document (a JSON object of its fields) and the remote switch.
    std::string settingsJson = DefaultSettingsJson();
    std::string remoteSwitch = "1";

    // The ranking rooms on offer.
    std::vector<J_GameType::INFO> gameTypes = DefaultGameTypes();

    // The address ws[s]://host:port/ to hand out when publicAddress is empty.
    std::string GameServerAddress(std::uint16_t boundPort) const;
    bool Tls() const { return !tlsCertFile.empty(); }
};

// Parses the arguments (without the program's name); on --help fills `helpText` and returns the defaults.
// Errors (an unknown option, a bad value, an unreadable or malformed file) go to `error`; a bad option is
// worded as every program words it (engine/core/CommandLine.h).
std::optional<ServerConfig> LoadServerConfig(const std::vector<std::string>& arguments, std::string& error,
                                             std::string* helpText = nullptr);
// The same from main's arguments (the first is the program's name).
std::optional<ServerConfig> LoadServerConfig(int argc, const char* const* argv, std::string& error,
                                             std::string* helpText = nullptr);

// The keys (as the file names them) in which `next` differs from `running`: those a running
// server takes on a reload, and those that keep their running value until the next start
// (listening address, TLS, storage and what is set up once: see README.md).
struct ConfigChanges {
    std::vector<std::string> applied;
    std::vector<std::string> needRestart;
};
ConfigChanges CompareConfigs(const ServerConfig& running, const ServerConfig& next);
// Copies into `running` every key of `next` that a running server takes; the others stay.
void TakeLiveKeys(ServerConfig& running, const ServerConfig& next);

// Applies a JSON config text over `config` (keys as in README.md). False with `error` set, and
// `config` unchanged, when the text is not one JSON object (the message gives line and column),
// a key is unknown (with the nearest known key when one is close), or a value has the wrong type
// or is out of its range; every message starts with `source` and names the key.
bool ApplyConfigJson(ServerConfig& config, const std::string& text, std::string& error,
                     std::string_view source = "config file");

// Applies BILLIARDS_* environment variables over `config`, each checked as its file key is (the
// same ranges and the same words); false with `error` naming the variable and the key.
bool ApplyEnvironment(ServerConfig& config, std::string& error);

} // namespace srv
