// billiards-server admin beside a running server: a maintenance window that the running
// server takes up without a restart, a grant with its operator row, refunds, an account's
// card, the audit failing with the differences, and the help.

#include "tests/server/ServerProcess.h"
#include "tests/support/RunProgram.h"

#include "server/store/Purse.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_ChalkChip.h"
#include "game/online/records/J_Userinfo.h"

#include <optional>

using testsupport::ServerProcess;
using testsupport::WaitFor;

namespace {

struct Run {
    int status;
    std::string text;
};

Run AdminCommand(const std::string& args) {
    auto r = testsupport::RunCommand(testsupport::ServerProgram() + " admin " + args);
    return {r.status, r.out + r.err};
}

class Guest : public svc::ServiceListener {
public:
    explicit Guest(const std::string& id) {
        client.Auth.UserId = id;
        J_LoginInfo login;
        login.VersionCode = 100;
        client.Auth.PostData = login.ToJSON();
        client.AppVersion = "1";
        client.AddListener(this);
    }
    void OnJoinedLobby() override { ++lobby; }
    void OnCustomAuthenticationFailed(const std::string& r) override { refusal = r; }
    // "lobby", or the refusal's reason.
    std::string SignIn(const std::string& address) {
        lobby = 0;
        refusal.clear();
        client.Disconnect();
        if (!client.ConnectToMaster(address)) return "no connection";
        WaitFor([&] { return lobby > 0 || !refusal.empty(); }, [&] { client.Service(); });
        return lobby > 0 ? "lobby" : refusal;
    }
    svc::ServiceClient client;
    int lobby = 0;
    std::string refusal;
};

class Admin : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
};

TEST_P(Admin, WorksBesideARunningServer) {
    testsupport::TestDatabase db(GetParam());
    const std::string where = " --data-dir '" + db.Dir() + "' --db '" + db.Setting() + "'";
    ServerProcess server({}, db.Dir(), db.Setting());
    ASSERT_TRUE(server.Started()) << server.Text();
    server.ReadInBackground();
    Guest player("dev-admin");
    ASSERT_EQ(player.SignIn(server.Address()), "lobby");

    auto r = AdminCommand(
        "maintenance --from '2020-01-01 00:00:00' --to '2099-01-01 00:00:00' --memo 'new tables'" + where);
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(Guest("dev-late").SignIn(server.Address()), "2")
        << "refused as under maintenance, without a restart";
    r = AdminCommand("maintenance --off" + where);
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(Guest("dev-late").SignIn(server.Address()), "lobby");
    r = AdminCommand("maintenance --from '2030-01-01 00:00:00' --to '2029-01-01 00:00:00'" + where);
    EXPECT_EQ(r.status, 2) << r.text;

    r = AdminCommand("grant --account dev-admin --chips 250 --free-chalk 5 --reason 'tournament prize'" +
                     where);
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_NE(r.text.find("1250 chips"), std::string::npos) << r.text;
    r = AdminCommand("grant --account dev-admin --chips -100000 --reason oops" + where);
    EXPECT_EQ(r.status, 1) << "never below zero: " << r.text;
    EXPECT_EQ(AdminCommand("grant --account nobody --chips 1 --reason x" + where).status, 1);

    r = AdminCommand("account --id dev-admin" + where);
    ASSERT_EQ(r.status, 0) << r.text;
    for (const char* part : {"1250 chips", "CUE_BASIC", "grant: tournament prize", "operator:"})
        EXPECT_NE(r.text.find(part), std::string::npos) << part << " in\n" << r.text;

    {
        auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
        std::int64_t me = store->Find("dev-admin")->Idx, other = store->Find("dev-late")->Idx;
        ASSERT_EQ(srv::Purse(*store).TakeEntryFees({"m-9", 1, me, other, 100, 0, 180, 0}).Result,
                  srv::FeeResult::Taken);
    }
    r = AdminCommand("refund --match m-9 --reason 'stuck match'" + where);
    EXPECT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(AdminCommand("refund --match m-9" + where).status, 1) << "refunded once";
    EXPECT_EQ(AdminCommand("refund --match m-404" + where).status, 1);

    r = AdminCommand("ledger-check" + where);
    EXPECT_EQ(r.status, 0) << r.text;
    {
        auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
        store->Execute("UPDATE accounts SET gold = gold + 1 WHERE user_id = 'dev-late'");
    }
    r = AdminCommand("ledger-check" + where);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.text.find("DIFFERENCE account"), std::string::npos) << r.text;

    r = AdminCommand("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* cmd : {"maintenance", "grant", "refund", "ledger-check", "account"})
        EXPECT_NE(r.text.find(cmd), std::string::npos) << cmd;
    EXPECT_EQ(AdminCommand("grant --help").status, 0);
    EXPECT_EQ(AdminCommand("frobnicate").status, 2);
    EXPECT_TRUE(server.Alive()) << "the server ran through it all";
}

// A grant made beside the running server reaches the signed-in owner: the server finds the
// operator's ledger row, takes the store's balance into its copy of the account (USERINFO at
// the next lobby join shows it) and pushes CHALK_CHIP with it.
TEST_P(Admin, AGrantReachesTheSignedInPlayer) {
    testsupport::TestDatabase db(GetParam());
    const std::string where = " --data-dir '" + db.Dir() + "' --db '" + db.Setting() + "'";
    ServerProcess server({.config = R"({"operator_poll_ms": 50})"}, db.Dir(), db.Setting());
    ASSERT_TRUE(server.Started()) << server.Text();
    server.ReadInBackground();
    Guest player("dev-granted"), bystander("dev-bystander");
    std::vector<J_ChalkChip> pushed, pushedToBystander;
    std::optional<J_Userinfo> info;
    player.client.AddEventCallback([&](std::uint8_t code, const svc::Value& content, int) {
        const std::string* text = content.As<std::string>();
        if (!text) return;
        if (code == ToByte(MyEventCode::CHALK_CHIP))
            if (auto r = J_ChalkChip::FromJSON(*text)) pushed.push_back(*r);
        if (code == ToByte(MyEventCode::USERINFO)) info = J_Userinfo::FromJSON(*text);
    });
    bystander.client.AddEventCallback([&](std::uint8_t code, const svc::Value& content, int) {
        if (code == ToByte(MyEventCode::CHALK_CHIP) && content.As<std::string>())
            if (auto r = J_ChalkChip::FromJSON(*content.As<std::string>())) pushedToBystander.push_back(*r);
    });
    ASSERT_EQ(player.SignIn(server.Address()), "lobby");
    ASSERT_EQ(bystander.SignIn(server.Address()), "lobby");
    ASSERT_TRUE(WaitFor([&] { return info.has_value(); }, [&] { player.client.Service(); }));
    const std::int64_t gold = info->Gold, chalk = info->Chalk;

    auto r = AdminCommand("grant --account dev-granted --chips 250 --chalk 7 --reason 'apology'" + where);
    ASSERT_EQ(r.status, 0) << r.text;
    ASSERT_TRUE(WaitFor([&] { return !pushed.empty(); },
                        [&] {
                            player.client.Service();
                            bystander.client.Service();
                        }))
        << server.Text();
    EXPECT_EQ(pushed.back().Gold, gold + 250);
    EXPECT_EQ(pushed.back().Chalk, chalk + 7);
    EXPECT_TRUE(pushedToBystander.empty()) << "only the owner hears of it";

    // The server's copy of the account took it too: the next lobby join's USERINFO shows it.
    info.reset();
    player.client.OpJoinLobby();
    ASSERT_TRUE(WaitFor([&] { return info.has_value(); }, [&] { player.client.Service(); }));
    EXPECT_EQ(info->Gold, gold + 250);
    EXPECT_EQ(info->Chalk, chalk + 7);
}

INSTANTIATE_TEST_SUITE_P(Backends, Admin, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

} // namespace
