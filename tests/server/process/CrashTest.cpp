// The purse survives a power cut: billiards-server killed (SIGKILL) at fixed points inside a
// purchase and inside the prize payout of a ranking match, loses nothing and doubles nothing; after
// a restart `billiards-server admin ledger-check` finds every balance equal to its ledger.
// The points are chosen through BILLIARDS_KILL_POINT (server/store/KillPoint.h): before the
// transaction, between its writes, after its commit.

#include "tests/server/MatchPlayers.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/RunProgram.h"

#include "server/store/Purse.h"

#include "game/online/MyEventCode.h"

#include <sys/wait.h>

using namespace svc;
using testsupport::ServerProcess;
using testsupport::WaitFor;

namespace {

std::string Admin(const std::string& args, int* status = nullptr) {
    auto r = testsupport::RunCommand(testsupport::ServerProgram() + " admin " + args);
    if (status) *status = r.status;
    return r.out + r.err;
}

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

class Guest : public ServiceListener {
public:
    explicit Guest(const std::string& id) {
        client.Auth.UserId = id;
        J_LoginInfo login;
        login.VersionCode = 100;
        login.ClientVersion = "1.0.0.100";
        client.Auth.PostData = login.ToJSON();
        client.NickName = id;
        client.AppVersion = "1";
        client.AddListener(this);
    }
    void OnJoinedLobby() override { ++lobby; }
    void OnAccountTokenIssued(const std::string& t) override { client.Auth.AccountToken = t; }
    bool SignIn(const std::string& address) {
        lobby = 0;
        client.Disconnect(); // the connection to a server that died, if the client has not noticed yet
        client.Service();
        if (!client.ConnectToMaster(address)) return false;
        return WaitFor([&] { return lobby > 0; }, [&] { client.Service(); },
                       std::chrono::milliseconds(10000));
    }
    ServiceClient client;
    int lobby = 0;
};

class CrashTest : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {
protected:
    void SetUp() override { SKIP_UNLESS_BACKEND(std::get<0>(GetParam())); }
};

TEST_P(CrashTest, APurchaseKilledAtAnyPointIsWholeOrAbsentAndItsRepeatAppliesOnce) {
    const auto& [backend, point] = GetParam();
    testsupport::TestDatabase db(backend);
    const std::string where = "--data-dir " + Quote(db.Dir()) + " --db " + Quote(db.Setting());
    Guest player("dev-crash");
    {
        ServerProcess server({.env = {{"BILLIARDS_KILL_POINT", point}}}, db.Dir(), db.Setting());
        ASSERT_TRUE(server.Started()) << server.Text();
        server.ReadInBackground();
        ASSERT_TRUE(player.SignIn(server.Address()));
        // An operator's grant beside the running server.
        int status = -1;
        std::string out =
            Admin("grant --account dev-crash --chips 5000 --reason 'crash test' " + where, &status);
        ASSERT_EQ(status, 0) << out;
        ASSERT_TRUE(player.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::BUY))},
                                                     {1, Value(std::int64_t{1002})},
                                                     {2, Value(std::string("CUE"))},
                                                     {10, Value(std::string("r-1"))}}));
        ASSERT_TRUE(WaitFor([&] { return !server.Alive(); }, [&] { player.client.Service(); },
                            std::chrono::milliseconds(10000)))
            << "the server did not reach " << point;
        EXPECT_EQ(server.Terminate(), 128 + SIGKILL);
    }
    auto owned = [&](srv::AccountStore& store) {
        return store.Query("SELECT COUNT(*) FROM items_owned WHERE item_name = 'CUE_OAK'")[0].Int(0);
    };
    {
        auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
        const bool committed = point == "buy.committed";
        EXPECT_EQ(store->Find("dev-crash")->Gold, committed ? 3000 : 6000) << point;
        EXPECT_EQ(owned(*store), committed ? 1 : 0) << point;
    }
    int status = -1;
    std::string out = Admin("ledger-check " + where, &status);
    EXPECT_EQ(status, 0) << out;
    // Back up: the client sends its request again, which is applied once in all.
    ServerProcess server({}, db.Dir(), db.Setting());
    ASSERT_TRUE(server.Started()) << server.Text();
    server.ReadInBackground();
    ASSERT_TRUE(player.SignIn(server.Address()));
    ASSERT_TRUE(player.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::BUY))},
                                                 {1, Value(std::int64_t{1002})},
                                                 {2, Value(std::string("CUE"))},
                                                 {10, Value(std::string("r-1"))}}));
    auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
    EXPECT_TRUE(WaitFor([&] { return owned(*store) == 1; }, [&] { player.client.Service(); }));
    EXPECT_TRUE(WaitFor([&] { return store->Query("SELECT COUNT(*) FROM money_requests")[0].Int(0) == 1; },
                        [&] { player.client.Service(); }));
    EXPECT_EQ(store->Find("dev-crash")->Gold, 3000);
    out = Admin("ledger-check " + where, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("everything adds up"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Points, CrashTest,
                         ::testing::Combine(::testing::Values("sqlite", "postgresql"),
                                            ::testing::Values("buy.before", "buy.debited", "buy.committed")),
                         [](const auto& p) {
                             std::string name = std::get<0>(p.param) + "_" + std::get<1>(p.param);
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

class PrizeCrashTest : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {
protected:
    void SetUp() override { SKIP_UNLESS_BACKEND(std::get<0>(GetParam())); }
};

TEST_P(PrizeCrashTest, AServerKilledInsideAPrizePayoutPaysTheWinnerOnceAfterItsRestart) {
    const auto& [backend, point] = GetParam();
    testsupport::TestDatabase db(backend);
    matchplay::Device a("dev-a"), b("dev-b");
    matchplay::Game g;
    {
        ServerProcess server({.env = {{"BILLIARDS_KILL_POINT", point}}}, db.Dir(), db.Setting());
        ASSERT_TRUE(server.Started()) << server.Text();
        server.ReadInBackground();
        for (matchplay::Device* d : {&a, &b}) {
            ASSERT_TRUE(d->client.ConnectToMaster(server.Address()));
            ASSERT_TRUE(matchplay::Pump({d}, [&] { return d->lobbyJoined > 0; })) << server.Text();
        }
        // A ranking room of the default offer: 100 chips to enter, 200 to the winner.
        U_GameType t;
        t.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
        t.SetRanking(1, 0, 0, 200, 0, 100, 10, 30);
        matchplay::Meet(a, b, t.ToJSON());
        matchplay::StartMatch(a, b, g);
        // The breaker gives up: the match is decided and the server pays the other player.
        ASSERT_TRUE(g.breaker->Op(MyEventCode::MATCH_GIVEUP));
        ASSERT_TRUE(matchplay::Pump(
            {&a, &b}, [&] { return !server.Alive(); }, std::chrono::milliseconds(10000)))
            << "the server did not reach " << point;
        EXPECT_EQ(server.Terminate(), 128 + SIGKILL);
    }
    std::string matchId;
    {
        auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
        auto rows = store->Query("SELECT match_id FROM purse_matches");
        ASSERT_EQ(rows.size(), 1u);
        matchId = rows[0].Text(0);
    }
    {
        // The restarted server finishes what the payout left undone.
        ServerProcess server({}, db.Dir(), db.Setting());
        ASSERT_TRUE(server.Started()) << server.Text();
        server.ReadInBackground();
        auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
        EXPECT_TRUE(WaitFor([&] { return srv::Purse(*store).FindStake(matchId)->State != "open"; }))
            << server.Text();
        server.Terminate();
    }
    auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
    srv::Purse purse(*store);
    EXPECT_EQ(purse.FindStake(matchId)->State, "paid") << point;
    EXPECT_EQ(store->Find(g.second->id)->Gold, 1100) << point << ": the winner's fee and the prize";
    EXPECT_EQ(store->Find(g.breaker->id)->Gold, 900) << point;
    EXPECT_FALSE(purse.PayPrize(matchId, store->Find(g.second->id)->Idx)) << "settled once";
    int check = -1;
    std::string out =
        Admin("ledger-check --data-dir " + Quote(db.Dir()) + " --db " + Quote(db.Setting()), &check);
    EXPECT_EQ(check, 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Points, PrizeCrashTest,
                         ::testing::Combine(::testing::Values("sqlite", "postgresql"),
                                            ::testing::Values("prize.before", "prize.settled",
                                                              "prize.credited", "prize.committed")),
                         [](const auto& p) {
                             std::string name = std::get<0>(p.param) + "_" + std::get<1>(p.param);
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

} // namespace
