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
    EXPECT_FALSE(ApplyConfigJson(budget, R"({"max_frames_before_sign_in": 0})", error));
    EXPECT_NE(error.find("at least 1"), std::string::npos) << error;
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
