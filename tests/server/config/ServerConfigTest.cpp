// The server's configuration (command line, JSON file, environment) and the web documents
// it serves, fetched over real HTTP from a running server.

#include "tests/server/TestSupport.h"

#include "game/online/records/J_ServerInfo.h"
#include "game/online/records/J_Settings.h"
#include "server/config/ServerConfig.h"

#include <algorithm>
#include <fstream>

using namespace srv;

namespace {

using testsupport::Body;
using testsupport::HttpGet;

TEST(ServerConfig, CommandLineFileAndEnvironmentLayer) {
    std::string path = (std::filesystem::temp_directory_path() / "billiards_config_test.json").string();
    std::ofstream(path) << R"({"port": 9100, "min_version_code": 30, "settings": {"RoomWaitMin2": 12},
                              "game_types": [{"Type": 5, "Prize": 9, "Chalk": 0, "Chip": 50, "WinPoint": 10,
                                              "MaxShotTime": 30, "WinningPoints": 10}]})";
    setenv("BILLIARDS_MIN_VERSION_CODE", "40", 1);
    const char* argv[] = {"billiards-server",     "--config", path.c_str(), "--port", "0", "--db",
                          "sqlite:/tmp/x.sqlite3"};
    std::string error;
    auto c = LoadServerConfig(7, argv, error);
    unsetenv("BILLIARDS_MIN_VERSION_CODE");
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->port, 0) << "the command line wins";
    EXPECT_EQ(c->minVersionCode, 40) << "the environment wins over the file";
    EXPECT_EQ(c->database, "sqlite:/tmp/x.sqlite3");
    EXPECT_EQ(c->configFile, path) << "kept for the start log line";
    ASSERT_EQ(c->gameTypes.size(), 1u);
    EXPECT_EQ(c->gameTypes[0].Prize, 9);
    auto settings = J_Settings::FromJSON(c->settingsJson);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->RoomWaitMin2, 12);
    EXPECT_EQ(settings->RoomWaitMax2, 15) << "keys not given keep their defaults";

    struct Bad {
        std::vector<const char*> args;
        const char* error;
    } bad[] = {
        {{"s", "--port", "70000"}, "--port"},
        {{"s", "--port"}, "missing"},
        {{"s", "--frobnicate"}, "not expected"},
        {{"s", "--config", "/no/such/file.json"}, "cannot read"},
    };
    for (auto& b : bad) {
        std::string e;
        EXPECT_FALSE(LoadServerConfig(static_cast<int>(b.args.size()), b.args.data(), e));
        EXPECT_NE(e.find(b.error), std::string::npos) << e;
    }
    // The budget before sign-in is read from the file, and must leave room for the sign-in.
    ServerConfig budget;
    ASSERT_TRUE(ApplyConfigJson(
        budget, R"({"max_frames_before_sign_in": 4, "max_bytes_before_sign_in": 9000})", error))
        << error;
    EXPECT_EQ(budget.maxFramesBeforeSignIn, 4);
    EXPECT_EQ(budget.maxBytesBeforeSignIn, 9000u);
    // The creation limits come from the file and the environment, and a burst below 1 is refused.
    ServerConfig limits;
    ASSERT_TRUE(ApplyConfigJson(limits,
                                R"({"new_accounts_per_minute": 5, "new_account_burst": 7,
                                    "rooms_per_minute_per_address": 50, "room_burst_per_address": 70,
                                    "rooms_per_minute_per_session": 4, "room_burst_per_session": 3,
                                    "max_room_property_bytes": 1000})",
                                error))
        << error;
    EXPECT_EQ(limits.newAccountsPerMinute, 5);
    EXPECT_EQ(limits.newAccountBurst, 7);
    EXPECT_EQ(limits.roomsPerMinutePerAddress, 50);
    EXPECT_EQ(limits.roomBurstPerAddress, 70);
    EXPECT_EQ(limits.roomsPerMinutePerSession, 4);
    EXPECT_EQ(limits.roomBurstPerSession, 3);
    EXPECT_EQ(limits.maxRoomPropertyBytes, 1000u);
    EXPECT_FALSE(ApplyConfigJson(limits, R"({"room_burst_per_address": 0})", error));
    EXPECT_NE(error.find("from 1 to"), std::string::npos) << error;
    setenv("BILLIARDS_NEW_ACCOUNT_BURST", "400", 1);
    setenv("BILLIARDS_ROOM_BURST_PER_ADDRESS", "900", 1);
    setenv("BILLIARDS_MAX_ROOM_PROPERTY_BYTES", "2048", 1);
    ASSERT_TRUE(ApplyEnvironment(limits, error)) << error;
    EXPECT_EQ(limits.newAccountBurst, 400);
    EXPECT_EQ(limits.roomBurstPerAddress, 900);
    EXPECT_EQ(limits.maxRoomPropertyBytes, 2048u);
    setenv("BILLIARDS_NEW_ACCOUNT_BURST", "0", 1);
    EXPECT_FALSE(ApplyEnvironment(limits, error));
    EXPECT_NE(error.find("BILLIARDS_NEW_ACCOUNT_BURST"), std::string::npos) << error;
    unsetenv("BILLIARDS_NEW_ACCOUNT_BURST");
    unsetenv("BILLIARDS_ROOM_BURST_PER_ADDRESS");
    unsetenv("BILLIARDS_MAX_ROOM_PROPERTY_BYTES");
    std::string help;
    const char* h[] = {"s", "--help"};
    EXPECT_TRUE(LoadServerConfig(2, h, error, &help));
    EXPECT_NE(help.find("--data-dir"), std::string::npos);
    std::filesystem::remove(path);
}

// A mistake in the file or the environment stops the start with the source, the key and the
// reason; nothing wrong is ever served or silently dropped.
TEST(ServerConfig, MistakesAreRefusedNamingSourceKeyAndReason) {
    std::string path = (std::filesystem::temp_directory_path() / "billiards_config_mistake.json").string();
    struct Case {
        const char* file;    // the config file's text; null: no file
        const char* envName; // one environment variable; null: none
        const char* envValue;
        std::vector<const char*> expected; // all in the message (besides the source)
        const char* absent = nullptr;      // never in the message
    } cases[] = {
        // Misspelt keys, with the nearest known key when one is close.
        {R"({"port": 0, "max_conection_per_address": 4})",
         nullptr,
         nullptr,
         {"\"max_conection_per_address\"", "unknown key", "did you mean \"max_connections_per_address\""}},
        {R"({"colour": "red"})", nullptr, nullptr, {"unknown key \"colour\""}, "did you mean"},
        {R"({"settings": {"RoomWaitMn2": 12}})",
         nullptr,
         nullptr,
         {"\"settings.RoomWaitMn2\"", "did you mean \"RoomWaitMin2\""}},
        // Remote settings of the wrong type would reach every client as 0.
        {R"({"settings": {"RoomWaitMin2": "12"}})",
         nullptr,
         nullptr,
         {"\"settings.RoomWaitMin2\"", "integer"}},
        {R"({"settings": {"Migration2": 1}})",
         nullptr,
         nullptr,
         {"\"settings.Migration2\"", "true or false"}},
        {R"({"settings": {"RoomWaitMax": 2.5}})", nullptr, nullptr, {"\"settings.RoomWaitMax\"", "integer"}},
        {nullptr,
         "BILLIARDS_SETTINGS",
         R"({"fixedDeltaTime0": "fast"})",
         {"\"settings.fixedDeltaTime0\"", "must be a number", "\"fast\""}},
        {nullptr, "BILLIARDS_SETTINGS", R"({"Banner_Free": 1,})", {"line 1, column 19"}},
        // A maintenance date that does not parse would remove the window.
        {R"({"maintenance_start": "2026-02-30 10:00:00", "maintenance_end": "2026-03-01 10:00:00"})",
         nullptr,
         nullptr,
         {"\"maintenance_start\"", "\"2026-02-30 10:00:00\"", "yyyy-MM-dd HH:mm:ss"}},
        {nullptr,
         "BILLIARDS_MAINTENANCE_END",
         "tomorrow",
         {"\"maintenance_end\"", "\"tomorrow\"", "yyyy-MM-dd HH:mm:ss"}},
        {R"({"maintenance_start": "2026-03-01 10:00:00"})",
         nullptr,
         nullptr,
         {"\"maintenance_end\"", "\"maintenance_start\"", "both"}},
        {R"({"maintenance_start": "2026-03-01 10:00:00", "maintenance_end": "2026-03-01 09:00:00"})",
         nullptr,
         nullptr,
         {"\"maintenance_end\"", "after"}},
        // One range per key, the same words from the file and from the environment.
        {R"({"max_connections_per_address": -3})",
         nullptr,
         nullptr,
         {"\"max_connections_per_address\" must be an integer from 1 to 1000000", "-3"}},
        {nullptr,
         "BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS",
         "-3",
         {"\"max_connections_per_address\" must be an integer from 1 to 1000000", "-3"}},
        {R"({"log_queue_lines": 1})", nullptr, nullptr, {"\"log_queue_lines\" must be an integer from 2 to"}},
        {nullptr, "BILLIARDS_LOG_QUEUE_LINES", "1", {"\"log_queue_lines\" must be an integer from 2 to"}},
        {R"({"requests_per_second": 0})",
         nullptr,
         nullptr,
         {"\"requests_per_second\" must be a number from 1"}},
        {nullptr, "BILLIARDS_REQUESTS_PER_SECOND", "0", {"\"requests_per_second\" must be a number from 1"}},
        {R"({"idle_timeout_ms": -1})", nullptr, nullptr, {"\"idle_timeout_ms\" must be an integer from 1"}},
        {R"({"max_frames_before_sign_in": 0})",
         nullptr,
         nullptr,
         {"\"max_frames_before_sign_in\"", "from 1"}},
        {R"({"min_version_code": 3000000000})", nullptr, nullptr, {"\"min_version_code\"", "2147483647"}},
        {R"({"port": "high"})",
         nullptr,
         nullptr,
         {"\"port\" must be an integer from 0 to 65535", "\"high\""}},
        {R"({"allow_plain_remote": "yes"})",
         nullptr,
         nullptr,
         {"\"allow_plain_remote\" must be true or false"}},
        {nullptr, "BILLIARDS_ALLOW_PLAIN_REMOTE", "maybe", {"\"allow_plain_remote\" must be true or false"}},
        // Room types: each field of each entry, as strictly as the other keys.
        {R"({"game_types": [{"Type": 1, "Prize": "9", "Chalk": 0, "Chip": 5, "WinPoint": 10,
                             "MaxShotTime": 30, "WinningPoints": 10}]})",
         nullptr,
         nullptr,
         {"\"game_types[0].Prize\" must be an integer from 0 to 1000000000", "\"9\""}},
        {R"({"game_types": [{"Type": 1, "Prise": 9, "Chalk": 0, "Chip": 5, "WinPoint": 10,
                             "MaxShotTime": 30, "WinningPoints": 10}]})",
         nullptr,
         nullptr,
         {"unknown key \"game_types[0].Prise\"", "did you mean \"Prize\""}},
        {R"({"game_types": [{"Type": 1, "Prize": 9, "Chalk": 0, "Chip": 5, "WinPoint": 10,
                             "MaxShotTime": 30, "WinningPoints": 10},
                            {"Type": 2, "Prize": 9, "Chalk": 0, "Chip": 5, "WinPoint": 10}]})",
         nullptr,
         nullptr,
         {"\"game_types[1].MaxShotTime\" is missing"}},
        {R"({"game_types": [{"Type": 300, "Prize": 9, "Chalk": 0, "Chip": 5, "WinPoint": 10,
                             "MaxShotTime": 30, "WinningPoints": 10}]})",
         nullptr,
         nullptr,
         {"\"game_types[0].Type\" must be an integer from 0 to 299", "300"}},
        {R"({"game_types": [{"Type": 1, "Prize": 9, "Chalk": 0, "Chip": 5, "WinPoint": 10,
                             "MaxShotTime": -30, "WinningPoints": 10}]})",
         nullptr,
         nullptr,
         {"\"game_types[0].MaxShotTime\" must be an integer from 1 to 3600"}},
        {R"({"game_types": [{"Type": 1, "Prize": 9, "Chalk": 0, "Chip": 5, "WinPoint": 10,
                             "MaxShotTime": 30, "WinningPoints": 10},
                            {"Type": 1, "Prize": 90, "Chalk": 0, "Chip": 50, "WinPoint": 10,
                             "MaxShotTime": 30, "WinningPoints": 20}]})",
         nullptr,
         nullptr,
         {"\"game_types[1].Type\"", "repeats room type 1"}},
        {R"({"game_types": [7]})", nullptr, nullptr, {"\"game_types[0]\"", "must be an object"}},
        {R"({"game_types": {"Type": 1}})", nullptr, nullptr, {"\"game_types\"", "non-empty array"}},
        {R"({"game_types": []})", nullptr, nullptr, {"\"game_types\"", "non-empty array"}},
        // Syntax errors say where.
        {"{\n  \"port\": 9100,\n  \"bind\" \"0.0.0.0\"\n}", nullptr, nullptr, {"line 3, column 18"}},
        {"[1, 2]", nullptr, nullptr, {"JSON object"}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = {"billiards-server", "--port", "0"};
        if (c.file) {
            std::ofstream(path) << c.file;
            args.push_back("--config");
            args.push_back(path.c_str());
        }
        if (c.envName) setenv(c.envName, c.envValue, 1);
        std::string error;
        bool loaded = LoadServerConfig(static_cast<int>(args.size()), args.data(), error).has_value();
        if (c.envName) unsetenv(c.envName);
        std::string what = c.file ? c.file : std::string(c.envName) + "=" + c.envValue;
        EXPECT_FALSE(loaded) << what;
        EXPECT_NE(error.find(c.file ? path : std::string(c.envName)), std::string::npos)
            << what << "\n  names no source: " << error;
        for (const char* e : c.expected)
            EXPECT_NE(error.find(e), std::string::npos) << what << "\n  lacks " << e << ": " << error;
        if (c.absent) {
            EXPECT_EQ(error.find(c.absent), std::string::npos) << what << ": " << error;
        }
    }
    std::filesystem::remove(path);

    // Values at the edges of their ranges, and the environment's forms, still start.
    ServerConfig edge;
    std::string error;
    EXPECT_TRUE(
        ApplyConfigJson(edge,
                        R"({"port": 65535, "max_connections_per_address": 1, "requests_per_second": 0.5e1,
                                    "maintenance_start": "2026-03-01T10:00:00", "maintenance_end": "",
                                    "settings": {"fixedDeltaTime1": 3, "Migration2": false}})",
                        error))
        << error;
    EXPECT_EQ(edge.port, 65535);
    EXPECT_DOUBLE_EQ(edge.requestsPerSecond, 5.0);
    setenv("BILLIARDS_REQUESTS_PER_SECOND", "2000", 1);
    setenv("BILLIARDS_MAINTENANCE", "1", 1);
    EXPECT_TRUE(ApplyEnvironment(edge, error)) << error;
    unsetenv("BILLIARDS_REQUESTS_PER_SECOND");
    unsetenv("BILLIARDS_MAINTENANCE");
    EXPECT_DOUBLE_EQ(edge.requestsPerSecond, 2000.0);
    EXPECT_DOUBLE_EQ(edge.requestBurst, 4000.0)
        << "a higher rate from the environment raises the burst with it";
    EXPECT_TRUE(edge.maintenance);
}

// A reload takes what a running server can change and names what only a start takes; the
// comparison goes through the same table of keys as the reading.
TEST(ServerConfig, AReloadTakesTheLiveKeysAndNamesThoseThatNeedARestart) {
    ServerConfig running;
    ServerConfig next = running;
    EXPECT_TRUE(CompareConfigs(running, next).applied.empty());
    EXPECT_TRUE(CompareConfigs(running, next).needRestart.empty());
    std::string error;
    ASSERT_TRUE(ApplyConfigJson(next, R"({"port": 9001, "database": "sqlite:/elsewhere.sqlite3",
                                          "start_gold": 5, "maintenance": true,
                                          "maintenance_memo": "new cushions", "min_version_code": 7,
                                          "requests_per_second": 50, "interstitial_ad_time": 90.5,
                                          "settings": {"RoomWaitMin": 3},
                                          "game_types": [{"Type": 1, "Prize": 9, "Chalk": 0, "Chip": 5,
                                                          "WinPoint": 10, "MaxShotTime": 30,
                                                          "WinningPoints": 10}]})",
                                error))
        << error;
    ConfigChanges changes = CompareConfigs(running, next);
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(
        sorted(changes.applied),
        (std::vector<std::string>{"game_types", "interstitial_ad_time", "maintenance", "maintenance_memo",
                                  "min_version_code", "requests_per_second", "settings"}));
    EXPECT_EQ(sorted(changes.needRestart), (std::vector<std::string>{"database", "port", "start_gold"}));

    TakeLiveKeys(running, next);
    EXPECT_TRUE(running.maintenance);
    EXPECT_EQ(running.maintenanceMemo, "new cushions");
    EXPECT_EQ(running.minVersionCode, 7);
    EXPECT_DOUBLE_EQ(running.requestsPerSecond, 50);
    EXPECT_FLOAT_EQ(running.interstitialAdTime, 90.5f);
    EXPECT_EQ(running.settingsJson, next.settingsJson);
    EXPECT_EQ(running.gameTypes, next.gameTypes);
    EXPECT_EQ(running.port, ServerConfig{}.port) << "the port needs a restart";
    EXPECT_EQ(running.database, "");
    EXPECT_EQ(running.startGold, ServerConfig{}.startGold);
    EXPECT_TRUE(CompareConfigs(running, next).applied.empty()) << "nothing live is left to take";
    EXPECT_EQ(CompareConfigs(running, next).needRestart.size(), 3u);

    // A reload reads the same command line again.
    const char* argv[] = {"billiards-server", "--port", "0", "--data-dir", "/tmp/somewhere"};
    auto loaded = LoadServerConfig(5, argv, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->arguments, (std::vector<std::string>{"--port", "0", "--data-dir", "/tmp/somewhere"}));
}

TEST(ServerConfig, PlainWebSocketOnlyOnLoopbackUnlessAllowed) {
    ServerConfig c;
    // Port 0 lets the system choose a free port, so a port already in use cannot be the reason for
    // the failed start.
    c.port = 0;
    // This address means every interface, not just loopback, and the test does not set the option
    // that allows plain remote connections.
    c.bindAddress = "0.0.0.0";
    c.dataDir = (std::filesystem::temp_directory_path() / "billiards_plain_test").string();
    // Declared before the server, which holds a pointer to it: locals are destroyed in reverse
    // order, so the log outlives the server.
    EventLog log(EventLog::Silent());
    Server server(c, &log);
    std::string error;
    EXPECT_FALSE(server.Start(error));
    EXPECT_NE(error.find("refusing plain ws"), std::string::npos) << error;
    std::filesystem::remove_all(c.dataDir);
}

TEST(WebDocuments, ServedFromTheConfigurationOnTheServicePort) {
    testsupport::TestServer server("sqlite", [](ServerConfig& c) {
        c.latestVersionCode = 120;
        // The window spans the present day, and the lambda leaves the maintenance flag alone, so
        // the Maintenance value checked below has to come from comparing the dates with the clock.
        c.maintenanceStart = "2000-01-01 00:00:00";
        c.maintenanceEnd = "2099-01-01 00:00:00";
        c.urlAndroid = "market://details?id=game";
        c.remoteSwitch = "0";
        std::string e;
        EXPECT_TRUE(ApplyConfigJson(c, R"({"settings": {"fixedDeltaTime0": 0.0025, "Migration2": true}})", e))
            << e;
    });
    ASSERT_TRUE(server.Started());
    std::string info = HttpGet(server.Port(), "/serverinfo");
    EXPECT_NE(info.find("200 OK"), std::string::npos) << info;
    auto doc = J_ServerInfo::FromJSON(Body(info));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->VersionCode, 120);
    EXPECT_TRUE(doc->Maintenance) << "the window is running";
    EXPECT_EQ(doc->StartDate, "2000-01-01 00:00:00");
    EXPECT_EQ(doc->URL_Android, "market://details?id=game");

    // The query string must not keep the path from matching. RoomWaitMin2 is not in the configured
    // settings, so the 10 checked below is its default, served beside the two changed keys.
    auto settings = J_Settings::FromJSON(Body(HttpGet(server.Port(), "/settings?v=1")));
    ASSERT_TRUE(settings);
    EXPECT_FLOAT_EQ(settings->fixedDeltaTime0, 0.0025f);
    EXPECT_TRUE(settings->Migration2);
    EXPECT_EQ(settings->RoomWaitMin2, 10);

    EXPECT_EQ(Body(HttpGet(server.Port(), "/switch")), "0");
    // HttpGet sends the target as written, without resolving the dots as a browser would, so the
    // server itself has to answer this path with 404.
    EXPECT_NE(HttpGet(server.Port(), "/../../etc/passwd").find("404"), std::string::npos);
}

} // namespace
