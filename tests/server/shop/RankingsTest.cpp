// Rankings, statistics and the account requests on both backends: period boundaries in UTC
// (a week turning over between two matches, the server's clock set through its
// configuration), RANKING with the asking player's entry, MYINFO, GET_USERINFO, the picture
// address check, migration through the identity verifier, and deletion that keeps the ledger.

#include "tests/server/shop/Customer.h"

#include "server/game/Rankings.h"
#include "server/store/Purse.h"

#include "game/online/records/J_AccountMigration.h"
#include "game/online/records/J_AccountMigrationCheck.h"
#include "game/online/records/J_GetUserinfo.h"
#include "game/online/records/J_Myinfo.h"
#include "game/online/records/J_Ranking.h"
#include "game/online/records/RecordDate.h"

#include <ctime>

using namespace svc;
using shoptest::Customer;
using testsupport::TestServer;

namespace {

std::int64_t At(const char* utc) {
    return RecordDate::Parse(utc)->m_Seconds;
}

TEST(RankPeriods, BoundariesAreUtcWeeksFromMondayMonthsAndQuarters) {
    struct Case {
        srv::RankPeriod period;
        const char* now;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {srv::RankPeriod::Week, "2026-12-27 23:59:59", "2026-12-21 00:00:00", "2026-12-28 00:00:00"},
        {srv::RankPeriod::Week, "2026-12-28 00:00:00", "2026-12-28 00:00:00", "2027-01-04 00:00:00"},
        {srv::RankPeriod::Week, "1970-01-01 12:00:00", "1969-12-29 00:00:00", "1970-01-05 00:00:00"},
        {srv::RankPeriod::Day, "2026-12-28 13:14:15", "2026-12-28 00:00:00", "2026-12-29 00:00:00"},
        {srv::RankPeriod::Month, "2026-12-31 23:59:59", "2026-12-01 00:00:00", "2027-01-01 00:00:00"},
        {srv::RankPeriod::Month, "2028-02-29 10:00:00", "2028-02-01 00:00:00", "2028-03-01 00:00:00"},
        {srv::RankPeriod::Season, "2026-12-28 00:00:00", "2026-10-01 00:00:00", "2027-01-01 00:00:00"},
        {srv::RankPeriod::Season, "2027-04-01 00:00:00", "2027-04-01 00:00:00", "2027-07-01 00:00:00"},
    };
    for (const auto& c : cases) {
        auto [from, to] = srv::PeriodBounds(c.period, At(c.now));
        EXPECT_EQ(from, At(c.start)) << c.now;
        EXPECT_EQ(to, At(c.end)) << c.now;
    }
}

class RankingsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
    static std::unique_ptr<srv::AccountStore> Store(TestServer& server) {
        return srv::OpenAccountStore(server.Database().Setting(), server.Database().Dir());
    }
    static void Stat(srv::AccountStore& store, std::int64_t account, const char* match, int type,
                     const char* endedAt, int points, int innings, int highRun, int won, int ranked) {
        store.Execute(
            "INSERT INTO match_stats (account_id, match_id, game_type, ended_at, points, innings, high_run, "
            "won, ranked) VALUES (?,?,?,?,?,?,?,?,?)",
            {account, std::string(match), std::int64_t{type}, At(endedAt), std::int64_t{points},
             std::int64_t{innings}, std::int64_t{highRun}, std::int64_t{won}, std::int64_t{ranked}});
    }
};

// One player's rank by its own query puts every player where the whole table does, through
// each tie-break: winning points (by game type), wins, the average (an exact tie, and none
// without innings), the older account; unranked matches, other periods and deleted accounts
// do not count, and a player without a ranked match is not placed.
TEST_P(RankingsTest, OnePlayersRankIsItsPlaceInTheTable) {
    testsupport::TestDatabase db(GetParam());
    auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
    std::vector<std::int64_t> ids;
    for (const char* name :
         {"dev-r0", "dev-r1", "dev-r2", "dev-r3", "dev-r4", "dev-r5", "dev-r6", "dev-r7"}) {
        srv::Account a;
        a.UserId = name;
        ASSERT_TRUE(store->Create(a, "test"));
        ids.push_back(a.Idx);
    }
    std::vector<J_GameType::INFO> types(2);
    types[0].Type = 0;
    types[0].WinningPoints = 10;
    types[1].Type = 1;
    types[1].WinningPoints = 30;
    const char* in = "2027-01-05 12:00:00";
    // 30 winning points each: r0 by one four-ball win, r1 and r2 by three three-cushion wins,
    // r1 at an average of 2, r2 of 1.5.
    Stat(*store, ids[0], "m0", 1, in, 5, 5, 2, 1, 1);
    for (const char* m : {"m1a", "m1b", "m1c"})
        Stat(*store, ids[1], m, 0, in, 4, 2, 2, 1, 1);
    for (const char* m : {"m2a", "m2b", "m2c"})
        Stat(*store, ids[2], m, 0, in, 3, 2, 2, 1, 1);
    // r3 and r4: one win each (10), averages 2/4 and 1/2: an exact tie, the older account first.
    Stat(*store, ids[3], "m3", 0, in, 2, 4, 1, 1, 1);
    Stat(*store, ids[4], "m4", 0, in, 1, 2, 1, 1, 1);
    // r5: no win, no innings (average 0); r6: no win, a positive average.
    Stat(*store, ids[5], "m5", 0, in, 0, 0, 0, 0, 1);
    Stat(*store, ids[6], "m6", 0, in, 1, 3, 1, 0, 1);
    // Not counted: r7 only friendly and in another week; r1's friendly win; a deleted account.
    Stat(*store, ids[7], "m7a", 1, in, 9, 1, 9, 1, 0);
    Stat(*store, ids[7], "m7b", 1, "2026-12-20 12:00:00", 9, 1, 9, 1, 1);
    Stat(*store, ids[1], "m1d", 1, in, 9, 1, 9, 1, 0);
    srv::Account gone;
    gone.UserId = "dev-r-gone";
    ASSERT_TRUE(store->Create(gone, "test"));
    Stat(*store, gone.Idx, "mg", 1, in, 9, 1, 9, 1, 1);
    store->Execute("UPDATE accounts SET deleted_at = '2027-01-05 13:00:00' WHERE idx = ?", {gone.Idx});

    const std::int64_t now = At("2027-01-06 00:00:00");
    auto table = srv::RankTable(*store, srv::RankPeriod::Week, now, types);
    std::vector<std::int64_t> order;
    for (const auto& e : table)
        order.push_back(e.Account);
    EXPECT_EQ(order, (std::vector<std::int64_t>{ids[1], ids[2], ids[0], ids[3], ids[4], ids[6], ids[5]}));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::int64_t expected = 0;
        for (const auto& e : table)
            if (e.Account == ids[i]) expected = e.Rank;
        EXPECT_EQ(srv::PlayerRank(*store, srv::RankPeriod::Week, now, types, ids[i]), expected)
            << "dev-r" << i;
    }
    EXPECT_EQ(srv::PlayerRank(*store, srv::RankPeriod::Week, now, types, gone.Idx), 0);
}

TEST_P(RankingsTest, AWeekTurningOverStartsAFreshWeeklyRanking) {
    // The server's clock: Monday 28 December 2026, 00:00:30 UTC.
    const std::int64_t offset = At("2026-12-28 00:00:30") - static_cast<std::int64_t>(std::time(nullptr));
    TestServer server(GetParam(), [&](srv::ServerConfig& c) { c.clockOffsetSeconds = offset; });
    ASSERT_TRUE(server.Started());
    Customer a("dev-rank-a"), b("dev-rank-b");
    a.SignIn(server);
    b.SignIn(server);
    auto store = Store(server);
    std::int64_t ia = store->Find("dev-rank-a")->Idx, ib = store->Find("dev-rank-b")->Idx;
    // a won a ranked match in room type 1 (20 winning points) late on Sunday and a friendly one
    // on Monday; b won in room type 0 (10 winning points) on Monday, and lost last week.
    Stat(*store, ia, "m1", 1, "2026-12-27 23:59:50", 15, 10, 6, 1, 1);
    Stat(*store, ib, "m1", 1, "2026-12-27 23:59:50", 9, 10, 3, 0, 1);
    Stat(*store, ia, "m2", 0, "2026-12-28 00:00:05", 10, 5, 4, 1, 0);
    Stat(*store, ib, "m3", 0, "2026-12-28 00:00:10", 10, 8, 5, 1, 1);

    auto week = J_Ranking::FromJSON(
        a.Ask(MyEventCode::RANKING, {{1, Value(1)}, {2, Value(0)}}, MyEventCode::RANKING));
    ASSERT_EQ(week->m_Info.size(), 1u)
        << "only b won a ranked match this week; a's friendly one does not place";
    EXPECT_EQ(week->m_Info[0].IdxDB, ib);
    EXPECT_EQ(week->m_Info[0].Rank, 1);
    EXPECT_EQ(week->m_Info[0].WinningPoints, 10);
    EXPECT_FLOAT_EQ(week->m_Info[0].PointsAverage, 1.25f);

    auto month = J_Ranking::FromJSON(
        a.Ask(MyEventCode::RANKING, {{1, Value(2)}, {2, Value(0)}}, MyEventCode::RANKING));
    ASSERT_EQ(month->m_Info.size(), 3u) << "two placed, then the asking player's own entry";
    EXPECT_EQ(month->m_Info[0].IdxDB, ia);
    EXPECT_EQ(month->m_Info[0].WinningPoints, 20);
    EXPECT_EQ(month->m_Info[0].Nickname, "dev-rank-a");
    EXPECT_EQ(month->m_Info[1].IdxDB, ib);
    EXPECT_FLOAT_EQ(month->m_Info[1].WinRate, 0.5f);
    EXPECT_EQ(month->m_Info[2].IdxDB, ia);

    auto mine = J_Myinfo::FromJSON(a.Ask(MyEventCode::MYINFO, {}, MyEventCode::MYINFO));
    ASSERT_EQ(mine->m_Info.size(), 3u);
    EXPECT_EQ(mine->m_Info[0].Rank, 0) << "not placed this week";
    EXPECT_FLOAT_EQ(mine->m_Info[0].WinRate, 1.0f) << "the friendly win counts in the statistics";
    EXPECT_EQ(mine->m_Info[1].Rank, 1);
    EXPECT_EQ(mine->m_Info[2].Rank, 1);
    EXPECT_EQ(mine->BestMonthlyRank, 1);
    EXPECT_EQ(mine->BestWinStreak, 2);
    EXPECT_EQ(mine->BestHighrun, 6);
    EXPECT_EQ(mine->TotalWin, 2);

    auto card = J_GetUserinfo::FromJSON(
        a.Ask(MyEventCode::GET_USERINFO, {{1, Value(ib)}}, MyEventCode::GET_USERINFO));
    EXPECT_EQ(card->Nickname, "dev-rank-b");
    EXPECT_EQ(card->RankWeekly, 1);
    EXPECT_EQ(card->RankMonthly, 2);
    EXPECT_EQ(card->m_ItemNames, (std::vector<std::string>{"CUE_BASIC", "CHALK_BASIC", "BALL_BASIC"}));

    // Picture addresses: http(s) only, bounded.
    auto send = [&](const std::string& address) {
        ASSERT_TRUE(
            b.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::USER_PICTURE))}, {1, Value(address)}}));
    };
    send("https://pictures.example/b.png");
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return store->Query("SELECT picture FROM accounts WHERE idx = ?", {ib})[0].Text(0) ==
               "https://pictures.example/b.png";
    }));
    for (const std::string& bad : {std::string("javascript:alert(1)"), std::string("https://a b"),
                                   "https://x/" + std::string(600, 'p')})
        send(bad);
    card = J_GetUserinfo::FromJSON(
        a.Ask(MyEventCode::GET_USERINFO, {{1, Value(ib)}}, MyEventCode::GET_USERINFO));
    EXPECT_EQ(card->PicURL, "https://pictures.example/b.png") << "refused addresses change nothing";
}

TEST_P(RankingsTest, MigrationNeedsTheVerifierAndDeletionKeepsTheLedger) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) { c.devPlatformVerifier = true; });
    ASSERT_TRUE(server.Started());
    Customer guest("dev-mig"), other("dev-mig-2");
    guest.SignIn(server);
    other.SignIn(server);
    auto store = Store(server);
    std::int64_t idx = store->Find("dev-mig")->Idx;
    const Dict target{{1, Value(std::string("TGOOGLE_mig"))}, {9, Value(std::string("credential"))}};

    auto check = J_AccountMigrationCheck::FromJSON(
        guest.Ask(MyEventCode::ACCOUNT_MIGRATION_CHECK, target, MyEventCode::ACCOUNT_MIGRATION_CHECK));
    EXPECT_FALSE(check->Exist);
    auto moved = J_AccountMigration::FromJSON(
        guest.Ask(MyEventCode::ACCOUNT_MIGRATION, target, MyEventCode::ACCOUNT_MIGRATION));
    EXPECT_TRUE(moved->Success);
    ASSERT_TRUE(store->Find("TGOOGLE_mig"));
    EXPECT_EQ(store->Find("TGOOGLE_mig")->Idx, idx)
        << "the same account, purse and items, under the platform id";
    EXPECT_FALSE(store->Find("dev-mig"));

    // The platform id is taken now: the check says so, a second move is refused.
    check = J_AccountMigrationCheck::FromJSON(
        other.Ask(MyEventCode::ACCOUNT_MIGRATION_CHECK, target, MyEventCode::ACCOUNT_MIGRATION_CHECK));
    EXPECT_TRUE(check->Exist);
    EXPECT_EQ(check->Nickname, "dev-mig");
    moved = J_AccountMigration::FromJSON(
        other.Ask(MyEventCode::ACCOUNT_MIGRATION, target, MyEventCode::ACCOUNT_MIGRATION));
    EXPECT_FALSE(moved->Success);
    // A guest id is no platform id.
    moved = J_AccountMigration::FromJSON(other.Ask(MyEventCode::ACCOUNT_MIGRATION,
                                                   {{1, Value(std::string("dev-mig-3"))}},
                                                   MyEventCode::ACCOUNT_MIGRATION));
    EXPECT_FALSE(moved->Success);

    // Deletion: answered, anonymised, ledger kept, the id free for a new account.
    std::int64_t otherIdx = store->Find("dev-mig-2")->Idx;
    other.Ask(MyEventCode::DELETE_ACCOUNT, {}, MyEventCode::DELETE_ACCOUNT);
    auto row =
        store->Query("SELECT user_id, nickname, deleted_at FROM accounts WHERE idx = ?", {otherIdx})[0];
    EXPECT_NE(row.Text(0), "dev-mig-2");
    EXPECT_EQ(row.Text(1), "");
    EXPECT_FALSE(row.Text(2).empty());
    EXPECT_GT(store->Query("SELECT COUNT(*) FROM ledger WHERE account_idx = ?", {otherIdx})[0].Int(0), 0);
    EXPECT_TRUE(srv::Purse(*store).LedgerCheck().empty());
    Customer again("dev-mig-2");
    again.SignIn(server);
    EXPECT_NE(store->Find("dev-mig-2")->Idx, otherIdx);
}

TEST_P(RankingsTest, WithoutAVerifierTheCheckTellsNothingAndNothingMoves) {
    TestServer server(GetParam());
    ASSERT_TRUE(server.Started());
    Customer guest("dev-mig");
    guest.SignIn(server);
    auto store = Store(server);
    srv::Account taken;
    taken.UserId = "TGOOGLE_taken";
    taken.Nickname = "Secret";
    ASSERT_TRUE(store->Create(taken, "opening balance"));
    const Dict target{{1, Value(std::string("TGOOGLE_taken"))}, {9, Value(std::string("credential"))}};
    auto check = J_AccountMigrationCheck::FromJSON(
        guest.Ask(MyEventCode::ACCOUNT_MIGRATION_CHECK, target, MyEventCode::ACCOUNT_MIGRATION_CHECK));
    EXPECT_FALSE(check->Exist);
    EXPECT_EQ(check->Nickname, "");
    const Dict fresh{{1, Value(std::string("TGOOGLE_new"))}, {9, Value(std::string("credential"))}};
    EXPECT_FALSE(J_AccountMigration::FromJSON(
                     guest.Ask(MyEventCode::ACCOUNT_MIGRATION, fresh, MyEventCode::ACCOUNT_MIGRATION))
                     ->Success);
    EXPECT_TRUE(store->Find("dev-mig"));
}

INSTANTIATE_TEST_SUITE_P(Backends, RankingsTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

} // namespace
