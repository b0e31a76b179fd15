// The server's configuration (command line, JSON file, environment) and the web documents
// it serves, fetched over real HTTP from a running server.

#include "tests/server/TestSupport.h"

#include "game/online/records/J_ServerInfo.h"
#include "game/online/records/J_Settings.h"
#include "server/config/ServerConfig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

using namespace srv;

namespace {

// A plain HTTP/1.1 GET on 127.0.0.1; returns the whole response.
std::string HttpGet(std::uint16_t port, const std::string& target) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return {};
    }
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)!write(fd, req.data(), req.size());
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

std::string Body(const std::string& response) {
    auto at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

TEST(ServerConfig, CommandLineFileAndEnvironmentLayer) {
    std::string path = (std::filesystem::temp_directory_path() / "billiards_config_test.json").string();
    std::ofstream(path) << R"({"port": 9100, "min_version_code": 30, "settings": {"RoomWaitMin2": 12},
                              "game_types": [{"Type": 5, "Prize": 9}]})";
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
        {{"s", "--port"}, "needs a value"},
        {{"s", "--frobnicate"}, "unknown option"},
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
    EXPECT_FALSE(ApplyConfigJson(budget, R"({"max_frames_before_sign_in": 0})", error));
    EXPECT_NE(error.find("at least 1"), std::string::npos) << error;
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
    EXPECT_NE(error.find("at least 1"), std::string::npos) << error;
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
    std::ofstream(path) << R"({"port": "high"})";
    const char* typed[] = {"s", "--config", path.c_str()};
    EXPECT_FALSE(LoadServerConfig(3, typed, error));
    EXPECT_NE(error.find("wrong type"), std::string::npos) << error;
    std::string help;
    const char* h[] = {"s", "--help"};
    EXPECT_TRUE(LoadServerConfig(2, h, error, &help));
    EXPECT_NE(help.find("--data-dir"), std::string::npos);
    std::filesystem::remove(path);
}

TEST(ServerConfig, PlainWebSocketOnlyOnLoopbackUnlessAllowed) {
    ServerConfig c;
    c.port = 0;
    c.bindAddress = "0.0.0.0";
    c.dataDir = (std::filesystem::temp_directory_path() / "billiards_plain_test").string();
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

    auto settings = J_Settings::FromJSON(Body(HttpGet(server.Port(), "/settings?v=1")));
    ASSERT_TRUE(settings);
    EXPECT_FLOAT_EQ(settings->fixedDeltaTime0, 0.0025f);
    EXPECT_TRUE(settings->Migration2);
    EXPECT_EQ(settings->RoomWaitMin2, 10);

    EXPECT_EQ(Body(HttpGet(server.Port(), "/switch")), "0");
    EXPECT_NE(HttpGet(server.Port(), "/../../etc/passwd").find("404"), std::string::npos);
}

} // namespace
