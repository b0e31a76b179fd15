// The client's money requests against the real billiards-server: chalk granted by an operator
// beside the running server reaches the signed-in client's purse, and a chips exchange sent
// and then sent again (as after a reconnect) with its kept request id is applied once.

#include "NetplayRig.h"
#include "ServerChild.h"

#include "game/netplay/U_LogoScene.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

using namespace netplaytest;

namespace {

struct GuestRig : NetplayRig {
    explicit GuestRig(const std::string& master)
        : NetplayRig("logo", [master](eng::World& w) {
              w.FindObjectOfType<U_Photon>()->m_MasterServerAddress = master;
              w.CreateObject("LogoScene")->AddComponent<U_LogoScene>();
          }) {
        EXPECT_TRUE(RunLive([&] { return U_LogoScene::S()->IsServerInfoLoaded(); }, 5));
        U_LogoScene::S()->Clicked_Guest();
        EXPECT_TRUE(RunLive([&] { return manager->m_Logined && !photon->m_UserInfo.DeviceID.empty(); }, 8));
    }
};

testsupport::ProgramOutput Admin(const ServerChild& server, const std::string& args) {
    return testsupport::RunCommand(testsupport::ProgramPath("billiards-server") + " admin " + args +
                                   server.AdminWhere());
}

} // namespace

TEST(MoneyRequests, AGrantReachesThePurseAndAResentExchangeIsAppliedOnce) {
    ServerChild server(R"({"auth_timeout_ms": 3000, "idle_timeout_ms": 5000, "operator_poll_ms": 50})");
    ASSERT_TRUE(server.Started()) << server.Text();
    GuestRig rig(server.Address());
    ASSERT_TRUE(rig.manager->m_Logined) << server.Text();
    const std::string id = rig.photon->m_GameID;
    const std::int64_t gold = rig.photon->m_UserInfo.Gold, chalk = rig.photon->m_UserInfo.Chalk;

    // Bought chalk from the operator: the running server tells this client.
    auto r = Admin(server, "grant --account " + id + " --chalk 30 --reason 'test chalk'");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(rig.RunLive([&] { return rig.photon->m_UserInfo.Chalk == chalk + 30; }, 5)) << server.Text();

    // Tier 0: 10 bought chalk for 1000 chips. Sent, then sent again before any answer.
    rig.photon->Send_Charge_Chip(0);
    EXPECT_EQ(rig.photon->PendingMoneyRequests(), 1u);
    rig.photon->ResendMoneyRequests();
    ASSERT_TRUE(rig.RunLive([&] { return rig.photon->PendingMoneyRequests() == 0; }, 5)) << server.Text();
    // A second exchange is a new request with an id of its own: applied too.
    rig.photon->Send_Charge_Chip(0);
    ASSERT_TRUE(rig.RunLive([&] { return rig.photon->PendingMoneyRequests() == 0; }, 5)) << server.Text();
    rig.RunLive({}, 0.3f); // the repeat's answer, a replay, comes and goes
    EXPECT_EQ(rig.photon->m_UserInfo.Gold, gold + 2000);
    EXPECT_EQ(rig.photon->m_UserInfo.Chalk, chalk + 10);

    // The store agrees: two exchanges, not three.
    r = Admin(server, "account --id " + id);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("purse: " + std::to_string(gold + 2000) + " chips, " + std::to_string(chalk + 10) +
                         " chalk"),
              std::string::npos)
        << r.out;
}
