// SIGHUP to the real program: the configuration is read again and checked as at start; what a
// running server can take is served at once, a file with a mistake keeps the running one, and
// SIGINT still stops it cleanly.

#include "tests/server/ServerProcess.h"

#include "game/online/records/J_ServerInfo.h"
#include "game/online/records/J_Settings.h"

using testsupport::Body;
using testsupport::HttpGet;
using testsupport::ServerProcess;
using testsupport::SignInOnce;
using testsupport::WaitFor;

namespace {

TEST(ReloadTest, SighupServesTheNewSettingsAndMaintenanceAndABadFileKeepsThem) {
    ServerProcess server({.config = R"({"settings": {"RoomWaitMin": 2}, "maintenance_memo": "none"})"});
    ASSERT_TRUE(server.Started());
    server.ReadInBackground();
    auto roomWaitMin = [&] {
        auto s = J_Settings::FromJSON(Body(HttpGet(server.Port(), "/settings")));
        return s ? s->RoomWaitMin : -1;
    };
    auto maintenance = [&] {
        auto info = J_ServerInfo::FromJSON(Body(HttpGet(server.Port(), "/serverinfo")));
        return info && info->Maintenance;
    };
    auto reload = [&](int reloads, int refusals) {
        kill(server.Pid(), SIGHUP);
        return WaitFor([&] {
            return server.Count("\"config.reload\"") == reloads &&
                   server.Count("\"config.refused\"") == refusals;
        });
    };
    EXPECT_EQ(roomWaitMin(), 2);
    EXPECT_FALSE(maintenance());
    EXPECT_TRUE(SignInOnce(server.Address(), "before"));

    // New remote settings and maintenance, and a key that only a start takes.
    server.WriteConfig(R"({"settings": {"RoomWaitMin": 7}, "maintenance": true,
                           "maintenance_memo": "new cloth", "log_queue_lines": 100})");
    ASSERT_TRUE(reload(1, 0)) << server.Text();
    std::string line = server.Lines("\"config.reload\"").at(0);
    EXPECT_NE(line.find("\"applied\":\"maintenance, maintenance_memo, settings\""), std::string::npos)
        << line;
    EXPECT_NE(line.find("\"restart_needed\":\"log_queue_lines\""), std::string::npos) << line;
    EXPECT_EQ(roomWaitMin(), 7);
    EXPECT_TRUE(maintenance());
    EXPECT_FALSE(SignInOnce(server.Address(), "during")) << "maintenance refuses sign-ins";

    // A mistake keeps everything as it runs, and says why.
    server.WriteConfig(R"({"settings": {"RoomWaitMin": "eight"}, "maintenance": false})");
    ASSERT_TRUE(reload(1, 1)) << server.Text();
    line = server.Lines("\"config.refused\"").at(0);
    EXPECT_NE(line.find("settings.RoomWaitMin"), std::string::npos) << line;
    EXPECT_NE(line.find(server.ConfigFile()), std::string::npos) << line;
    EXPECT_EQ(roomWaitMin(), 7);
    EXPECT_TRUE(maintenance());

    server.WriteConfig(R"({"settings": {"RoomWaitMin": 8}})");
    ASSERT_TRUE(reload(2, 1)) << server.Text();
    EXPECT_EQ(roomWaitMin(), 8);
    EXPECT_FALSE(maintenance());
    EXPECT_TRUE(SignInOnce(server.Address(), "after"));

    // A limit counts from the reload on: with one connection per address, a second is refused.
    server.WriteConfig(R"({"settings": {"RoomWaitMin": 8}, "max_connections_per_address": 1})");
    ASSERT_TRUE(reload(3, 1)) << server.Text();
    testsupport::BareWebSocket held;
    ASSERT_TRUE(held.Connect(server.Port()));
    EXPECT_FALSE(SignInOnce(server.Address(), "second", std::chrono::milliseconds(2000)));
    held.Close();
    EXPECT_TRUE(WaitFor([&] { return SignInOnce(server.Address(), "alone"); }));

    kill(server.Pid(), SIGINT);
    EXPECT_TRUE(WaitFor([&] { return !server.Alive(); }, {}, std::chrono::milliseconds(10000)));
    EXPECT_EQ(server.Terminate(), 0);
    EXPECT_EQ(server.Count("\"server.stop\""), 1);
}

} // namespace
