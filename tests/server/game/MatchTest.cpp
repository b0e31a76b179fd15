// Whole matches over real sockets, two clients against one server, on both storage backends:
// the start handshake, every discipline played to its end by scripted result codes (each
// TURN_NEXT checked), results and events from the wrong player or for a stale turn, the shot
// clock's two sides, give-up, a drop-out and a rejoin, ranking rooms' terms, and the stats a
// finished match leaves for the next one's MATCH_USERINFO.

#include "tests/server/MatchPlayers.h"
#include "tests/server/TestSupport.h"

#include "server/store/AccountStore.h"
#include "server/store/Purse.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_ChalkChip.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/J_MatchResult.h"
#include "game/online/records/J_MatchStart.h"
#include "game/online/records/J_MatchUserinfo.h"
#include "game/online/records/J_TurnNext.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/records/J_UserConnectionState.h"
#include "game/online/records/U_GameType.h"
#include "game/rules/CUSHION.h"

using namespace svc;
using testsupport::TestServer;
using testsupport::WaitFor;

namespace {

using namespace matchplay;

void SignIn(TestServer& server, Device& p) {
    ASSERT_TRUE(p.client.ConnectToMaster(server.Address()));
    ASSERT_TRUE(Pump({&p}, [&] { return p.lobbyJoined > 0; })) << "no lobby";
}

// One reported result; both players get the same TURN_NEXT, which is returned.
J_TurnNext Report(Game& g, Device& shooter, int code, std::vector<int> balls = {}) {
    Device& a = *g.breaker;
    Device& b = *g.second;
    int na = a.Count(MyEventCode::TURN_NEXT), nb = b.Count(MyEventCode::TURN_NEXT);
    J_TurnResult r;
    r.Cushion = code;
    r.TurnCount = g.turn;
    r.Balls = std::move(balls);
    EXPECT_TRUE(shooter.Op(MyEventCode::TURN_RESULT, Dict{{1, Value(r.ToJSON())}}));
    bool got = Pump({&a, &b}, [&] {
        return a.Count(MyEventCode::TURN_NEXT) > na && b.Count(MyEventCode::TURN_NEXT) > nb;
    });
    EXPECT_TRUE(got) << "no TURN_NEXT for code " << code;
    if (!got) return {};
    EXPECT_EQ(a.LastText(MyEventCode::TURN_NEXT), b.LastText(MyEventCode::TURN_NEXT));
    auto next = J_TurnNext::FromJSON(a.LastText(MyEventCode::TURN_NEXT));
    EXPECT_TRUE(next);
    if (!next) return {};
    EXPECT_EQ(next->TurnCount, g.turn + 1);
    EXPECT_EQ(next->m_ResultCushion, code);
    g.turn = next->TurnCount;
    return *next;
}

// A scripted turn: who shoots ('K' the breaker, 'S' the second player), the code, and what
// the TURN_NEXT must say.
struct Row {
    char shooter;
    int code;
    std::vector<int> balls;
    char next;
    std::int64_t inning;
    bool white;
    std::int64_t pointsK, pointsS; // penalty points during the penalty shots
    bool equalizing = false, penalty = false, end = false;
};

void PlayScript(Game& g, const std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        J_TurnNext m = Report(g, g.Who(r.shooter), r.code, r.balls);
        EXPECT_EQ(m.ID, g.Who(r.next).id);
        EXPECT_EQ(m.Inning, r.inning);
        EXPECT_EQ(m.WhiteBall, r.white);
        ASSERT_EQ(m.m_Info.size(), 2u);
        EXPECT_EQ(m.m_Info[0].ID, g.breaker->id);
        EXPECT_EQ(m.m_Info[1].ID, g.second->id);
        EXPECT_EQ(r.penalty ? m.m_Info[0].PenaltyPoints : m.m_Info[0].Points, r.pointsK);
        EXPECT_EQ(r.penalty ? m.m_Info[1].PenaltyPoints : m.m_Info[1].Points, r.pointsS);
        EXPECT_EQ(m.EqualizingInning, r.equalizing);
        EXPECT_EQ(m.PenaltyShots, r.penalty);
        EXPECT_EQ(m.End, r.end);
    }
}

// Waits for both MATCH_RESULTs and returns the breaker's copy.
J_MatchResult Result(Game& g) {
    Device& a = *g.breaker;
    Device& b = *g.second;
    EXPECT_TRUE(Pump({&a, &b}, [&] {
        return a.Count(MyEventCode::MATCH_RESULT) == 1 && b.Count(MyEventCode::MATCH_RESULT) == 1;
    }));
    EXPECT_EQ(a.LastText(MyEventCode::MATCH_RESULT), b.LastText(MyEventCode::MATCH_RESULT));
    auto r = J_MatchResult::FromJSON(a.LastText(MyEventCode::MATCH_RESULT));
    EXPECT_TRUE(r);
    return r ? *r : J_MatchResult{};
}

// Nothing answers a request that was ignored: a heartbeat sent after it comes back first.
void ExpectNoTurnNext(Game& g, Device& sender) {
    int before = g.breaker->Count(MyEventCode::TURN_NEXT) + g.second->Count(MyEventCode::TURN_NEXT);
    int beats = sender.Count(MyEventCode::HEARTBEAT);
    ASSERT_TRUE(sender.Op(MyEventCode::HEARTBEAT));
    ASSERT_TRUE(Pump({g.breaker, g.second}, [&] { return sender.Count(MyEventCode::HEARTBEAT) > beats; }));
    EXPECT_EQ(g.breaker->Count(MyEventCode::TURN_NEXT) + g.second->Count(MyEventCode::TURN_NEXT), before);
}

constexpr int C(CUSHION c) {
    return static_cast<int>(c);
}

class MatchTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
};

} // namespace

TEST_P(MatchTest, ThreeCushionToPenaltyShotsWithWrongSendersAndStaleTurnsIgnored) {
    TestServer server(GetParam());
    Device a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Meet(a, b, Key(GameType::RANKING_WORLD_LARGE_CUSHION3, 2, ""));
    Game g;
    StartMatch(a, b, g);
    EXPECT_TRUE(g.start.BallNumbers.empty());
    EXPECT_EQ(g.users.m_Info[0].Gold, 1000) << "the account's chips";

    // The second player may not report, nor the striker for another turn.
    J_TurnResult wrong{C(CUSHION::CUSHION), 0, {}};
    ASSERT_TRUE(g.second->Op(MyEventCode::TURN_RESULT, Dict{{1, Value(wrong.ToJSON())}}));
    ExpectNoTurnNext(g, *g.second);
    J_TurnResult stale{C(CUSHION::CUSHION), 5, {}};
    ASSERT_TRUE(g.breaker->Op(MyEventCode::TURN_RESULT, Dict{{1, Value(stale.ToJSON())}}));
    ExpectNoTurnNext(g, *g.breaker);
    J_TurnResult otherGame{C(CUSHION::DIRECT), 0, {}};
    ASSERT_TRUE(g.breaker->Op(MyEventCode::TURN_RESULT, Dict{{1, Value(otherGame.ToJSON())}}));
    ExpectNoTurnNext(g, *g.breaker);
    // Nor may the second player's SHOT reach the striker; the striker's does.
    ASSERT_TRUE(g.second->client.OpRaiseEvent(
        ToByte(MyEventCode::SHOT), Value(Dict{{4, Value(std::int32_t{0})}}), proto::Receivers::Others, true));
    ASSERT_TRUE(g.second->client.OpRaiseEvent(200, Value(), proto::Receivers::Others, true));
    ASSERT_TRUE(g.breaker->client.OpRaiseEvent(
        ToByte(MyEventCode::SHOT), Value(Dict{{4, Value(std::int32_t{0})}}), proto::Receivers::Others, true));
    ASSERT_TRUE(Pump({&a, &b}, [&] {
        return g.breaker->Count(static_cast<MyEventCode>(200)) == 1 &&
               g.second->Count(MyEventCode::SHOT) == 1;
    }));
    EXPECT_EQ(g.breaker->Count(MyEventCode::SHOT), 0);

    PlayScript(g, {
                      {'K', C(CUSHION::CUSHION), {}, 'K', 1, true, 1, 0},
                      {'K', C(CUSHION::NONE), {}, 'S', 1, false, 1, 0},
                      {'S', C(CUSHION::BANKSHOT), {}, 'S', 1, false, 1, 1},
                      {'S', C(CUSHION::FOUL), {}, 'K', 2, true, 1, 1},
                      // The breaker reaches 2 first: the second player gets the equalizing inning.
                      {'K', C(CUSHION::BANKSHOT3), {}, 'S', 2, false, 2, 1, true},
                      {'S', C(CUSHION::CUSHION), {}, 'K', 2, true, 0, 0, false, true},
                      // Penalty shots, one each per round, until a round differs.
                      {'K', C(CUSHION::NONE), {}, 'S', 2, false, 0, 0, false, true},
                      {'S', C(CUSHION::CUSHION), {}, 'S', 2, false, 0, 1, false, true, true},
                  });
    J_MatchResult r = Result(g);
    ASSERT_EQ(r.m_Info.size(), 2u);
    EXPECT_EQ(r.m_Info[0].ID, g.breaker->id);
    EXPECT_EQ(r.m_Info[0].MatchRank, 1);
    EXPECT_EQ(r.m_Info[1].MatchRank, 0);
    EXPECT_EQ(r.m_Info[0].Points, 2);
    EXPECT_EQ(r.m_Info[1].Points, 2);
    EXPECT_EQ(r.m_Info[1].PenaltyPoints, 1);
    EXPECT_EQ(r.m_Info[0].Inning, 2);
    EXPECT_EQ(r.m_Info[0].Highrun, 1);
    EXPECT_EQ(r.m_Info[1].Highrun, 1);
    EXPECT_EQ(r.m_Info[0].Gold, 1000);
    EXPECT_EQ(r.m_Info[1].AddGold, 0) << "a friendly match moves no money";
    EXPECT_FALSE(r.m_Info[0].Giveup);
    EXPECT_NE(r.m_Info[0].IdxDB, r.m_Info[1].IdxDB);

    // The next match's players show the stats this one left: the second player won 1 of 1
    // with 2 points in 2 innings.
    ASSERT_TRUE(a.client.OpLeaveRoom(false));
    ASSERT_TRUE(b.client.OpLeaveRoom(false));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.client.InLobby() && b.client.InLobby(); }));
    a.roomJoined = b.roomJoined = 0;
    Meet(a, b, Key(GameType::RANKING_WORLD_LARGE_CUSHION3, 2, "again"));
    Game g2;
    StartMatch(a, b, g2);
    const Device& winner = *g.second;
    const auto& e = g2.users.m_Info[winner.id == a.id ? 0 : 1];
    EXPECT_FLOAT_EQ(e.WinRate, 1.0f);
    EXPECT_FLOAT_EQ(e.PointsAverage, 1.0f);
    const auto& l = g2.users.m_Info[winner.id == a.id ? 1 : 0];
    EXPECT_FLOAT_EQ(l.WinRate, 0.0f);
}

TEST_P(MatchTest, FourBallRankingRoomFoulsAndTheFinalThreeCushion) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        // Type, Prize, Chalk, Chip, WinPoint, MaxShotTime, WinningPoints
        c.gameTypes = {{100, 200, 0, 100, 2, 30, 10}};
    });
    Device a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    U_GameType t;
    t.SetGameType(GameType::RANKING_KOR_MEDIUM_BALL4);
    t.SetRanking(1, 100, 0, 200, 0, 100, 3, 30); // a win point the server does not offer
    ASSERT_TRUE(a.client.OpCreateRoom("", MatchRoom(t.ToJSON()), "Ranking2"));
    ASSERT_TRUE(Pump({&a}, [&] { return !a.failures.empty(); }));
    EXPECT_EQ(a.failures.back(), proto::kInvalidParameter);
    EXPECT_NE(a.lastFailure.find("terms"), std::string::npos) << a.lastFailure;
    a.failures.clear();
    ASSERT_TRUE(Pump({&a}, [&] { return a.client.InLobby(); }));

    t.SetRanking(1, 100, 0, 200, 0, 100, 2, 30);
    Meet(a, b, t.ToJSON());
    Game g;
    StartMatch(a, b, g);
    // Both purses after the fee are pushed with the start.
    auto gold = [](const Device& d) {
        auto c = J_ChalkChip::FromJSON(d.LastText(MyEventCode::CHALK_CHIP));
        return c ? c->Gold : -1;
    };
    EXPECT_TRUE(Pump({&a, &b}, [&] { return gold(a) == 900 && gold(b) == 900; }));
    PlayScript(g, {
                      {'K', C(CUSHION::DIRECT), {}, 'K', 1, true, 1, 0},
                      {'K', C(CUSHION::BALL4_FOUL_HIT_OTHER), {}, 'S', 1, false, 0, 0},
                      {'S', C(CUSHION::ONE_CUSHION), {}, 'S', 1, false, 0, 1},
                  });
    // Reaching the win point opens the final phase, told once with LastCushionNotice.
    J_TurnNext m = Report(g, *g.second, C(CUSHION::TWO_CUSHION));
    EXPECT_EQ(m.m_Info[1].Points, 2);
    EXPECT_TRUE(m.m_Info[1].LastCushionNotice);
    EXPECT_FALSE(m.m_Info[0].LastCushionNotice);
    EXPECT_EQ(m.m_Info[1].WinPoint, 2);
    EXPECT_EQ(m.ID, g.second->id);
    // In the final phase a point without three cushions passes the turn and a foul costs nothing.
    m = Report(g, *g.second, C(CUSHION::DIRECT));
    EXPECT_EQ(m.ID, g.breaker->id);
    EXPECT_FALSE(m.m_Info[1].LastCushionNotice);
    EXPECT_EQ(m.Inning, 2);
    m = Report(g, *g.breaker, C(CUSHION::BALL4_FOUL));
    EXPECT_EQ(m.m_Info[0].Points, 0) << "never below nothing";
    m = Report(g, *g.second, C(CUSHION::BALL4_FOUL));
    EXPECT_EQ(m.m_Info[1].Points, 2);
    m = Report(g, *g.breaker, C(CUSHION::NONE));
    m = Report(g, *g.second, C(CUSHION::BANKSHOT));
    EXPECT_TRUE(m.End);
    J_MatchResult r = Result(g);
    EXPECT_EQ(r.m_Info[1].MatchRank, 0);
    EXPECT_EQ(r.m_Info[1].LastCushionPoints, 1);
    EXPECT_EQ(r.m_Info[1].AddGold, 200);
    EXPECT_EQ(r.m_Info[1].AddWinningPoints, 10);
    EXPECT_EQ(r.m_Info[0].AddGold, 0);
    // The fee of 100 chips taken from both at the start, the prize of 200 paid to the winner,
    // each with its ledger rows, and the result shows the balances after.
    EXPECT_EQ(r.m_Info[1].Gold, 1000 - 100 + 200);
    EXPECT_TRUE(Pump({&a, &b}, [&] { return gold(*g.second) == 1100 && gold(*g.breaker) == 900; }));
    EXPECT_EQ(r.m_Info[0].Gold, 1000 - 100);
    EXPECT_EQ(r.m_Info[1].TotalWinningPoints, 10);
    auto store = srv::OpenAccountStore(server.Database().Setting(), server.Database().Dir());
    EXPECT_TRUE(srv::Purse(*store).LedgerCheck().empty());
    auto stake = srv::Purse(*store).FindStake(store->Query("SELECT match_id FROM matches")[0].Text(0));
    ASSERT_TRUE(stake);
    EXPECT_EQ(stake->State, "paid");
    // Every judged turn was committed with the TURN_NEXT the players got.
    auto turns = store->Query("SELECT turn, state FROM match_turns WHERE match_id = ? ORDER BY turn",
                              {stake->Stake.MatchId});
    ASSERT_EQ(turns.size(), static_cast<std::size_t>(g.turn));
    EXPECT_EQ(turns.back().Text(1), a.LastText(MyEventCode::TURN_NEXT));
    auto rows =
        store->Query("SELECT points, innings, high_run, won, ranked FROM match_stats WHERE account_id = ?",
                     {r.m_Info[1].IdxDB});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Int(0), 2);
    EXPECT_EQ(rows[0].Int(1), 3);
    EXPECT_EQ(rows[0].Int(2), 2);
    EXPECT_EQ(rows[0].Int(3), 1);
    EXPECT_EQ(rows[0].Int(4), 1) << "a ranking match";

    // The next match shows both placed, the winner first, this season and this week.
    std::string winner = g.second->id;
    ASSERT_TRUE(a.client.OpLeaveRoom(false));
    ASSERT_TRUE(b.client.OpLeaveRoom(false));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.client.InLobby() && b.client.InLobby(); }));
    a.roomJoined = b.roomJoined = 0;
    Meet(a, b, t.ToJSON());
    Game again;
    StartMatch(a, b, again);
    const auto& w = again.users.m_Info[winner == a.id ? 0 : 1];
    const auto& l = again.users.m_Info[winner == a.id ? 1 : 0];
    EXPECT_EQ(w.Rank, 1);
    EXPECT_EQ(w.Weekly, 1);
    EXPECT_EQ(l.Rank, 2);
    EXPECT_EQ(l.Weekly, 2);
    EXPECT_EQ(w.Gold, 1100);
}

TEST_P(MatchTest, EightBallReRackGroupsFoulsAndTheEightWinsOrLoses) {
    TestServer server(GetParam());
    Device a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Meet(a, b, Key(GameType::RANKING_BALL8, 1, "p8"));
    Game g;
    StartMatch(a, b, g);
    ASSERT_EQ(g.start.BallNumbers.size(), 15u);
    EXPECT_EQ(g.start.BallNumbers[4], 8);
    std::vector<int> sorted = g.start.BallNumbers;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);

    // The 8 on the break: racked again, the same player breaks.
    J_TurnNext m = Report(g, *g.breaker, C(CUSHION::BALL8_OPEN_IN_8), {8, 2});
    EXPECT_EQ(m.ID, g.breaker->id);
    EXPECT_TRUE(m.InPocketBalls.empty());
    EXPECT_TRUE(m.WhiteBall);
    PlayScript(g, {
                      {'K', C(CUSHION::NONE), {3}, 'K', 1, true, 0, 0}, // a ball on the break keeps the turn
                      {'K', C(CUSHION::NONE), {3}, 'S', 1, true, 0, 0},
                      {'S', C(CUSHION::NONE), {3, 12}, 'S', 1, true, 0, 0}, // stripes for the second player
                  });
    m = Report(g, *g.second, C(CUSHION::BALL8_FOUL_HIT_OTHER), {3, 12});
    EXPECT_EQ(m.ID, g.breaker->id) << "a foul: ball in hand for the other player";
    EXPECT_EQ(m.InPocketBalls, (std::vector<int>{3, 12}));
    EXPECT_EQ(m.m_Info[0].Balls, (std::vector<int>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(m.m_Info[1].Balls, (std::vector<int>{9, 10, 11, 13, 14, 15}));
    EXPECT_EQ(m.Inning, 2);
    // The breaker clears the solids, then pockets the 8 cleanly.
    std::vector<int> down{3, 12};
    for (int ball : {1, 2, 4, 5, 6, 7}) {
        down.push_back(ball);
        m = Report(g, *g.breaker, C(CUSHION::NONE), down);
        EXPECT_EQ(m.ID, g.breaker->id);
    }
    EXPECT_TRUE(m.m_Info[0].Balls.empty());
    down.push_back(8);
    m = Report(g, *g.breaker, C(CUSHION::NONE), down);
    EXPECT_TRUE(m.End);
    EXPECT_EQ(m.m_Info[0].Points, 1);
    J_MatchResult r = Result(g);
    EXPECT_EQ(r.m_Info[0].MatchRank, 0);
    EXPECT_EQ(r.m_Info[0].Points, 6)
        << "eight-ball points: own balls pocketed (the 3 fell on the open break)";
    EXPECT_EQ(r.m_Info[0].Highrun, 6);

    // Another match: the 8 too early loses it.
    ASSERT_TRUE(a.client.OpLeaveRoom(false));
    ASSERT_TRUE(b.client.OpLeaveRoom(false));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.client.InLobby() && b.client.InLobby(); }));
    a.roomJoined = b.roomJoined = 0;
    a.events.clear();
    b.events.clear();
    Meet(a, b, Key(GameType::RANKING_BALL8, 1, "p8-2"));
    Game h;
    StartMatch(a, b, h);
    Report(h, *h.breaker, C(CUSHION::NONE), {});        // break, nothing down
    Report(h, *h.second, C(CUSHION::NONE), {9});        // stripes for the second player
    m = Report(h, *h.second, C(CUSHION::NONE), {9, 8}); // the 8 with stripes left
    EXPECT_TRUE(m.End);
    EXPECT_EQ(m.m_Info[0].Points, 1);
    r = Result(h);
    EXPECT_EQ(r.m_Info[0].MatchRank, 0);
    EXPECT_EQ(r.m_Info[1].MatchRank, 1);
}

TEST_P(MatchTest, GiveUpLosesAndALeaverLosesToTheOneWhoStays) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) { c.playerTtlMs = 300; });
    Device a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Meet(a, b, Key(GameType::RANKING_WORLD_LARGE_CUSHION3, 5, "gu"));
    Game g;
    StartMatch(a, b, g);
    Report(g, *g.breaker, C(CUSHION::CUSHION));
    ASSERT_TRUE(g.breaker->Op(MyEventCode::MATCH_GIVEUP));
    J_MatchResult r = Result(g);
    EXPECT_TRUE(r.m_Info[0].Giveup);
    EXPECT_EQ(r.m_Info[0].MatchRank, 1);
    EXPECT_EQ(r.m_Info[1].MatchRank, 0);
    EXPECT_EQ(r.m_Info[0].Points, 1);

    // A drop-out that does not come back within the time-to-live loses.
    Device c("dev-c"), d("dev-d");
    SignIn(server, c);
    SignIn(server, d);
    Meet(c, d, Key(GameType::RANKING_WORLD_LARGE_CUSHION3, 5, "drop"));
    Game h;
    StartMatch(c, d, h);
    d.client.Disconnect();
    ASSERT_TRUE(Pump({&c}, [&] { return c.Count(MyEventCode::USER_CONNECTION_STATE) == 1; }));
    auto state = J_UserConnectionState::FromJSON(c.LastText(MyEventCode::USER_CONNECTION_STATE));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->Inactive);
    EXPECT_FALSE(state->Rejoin);
    EXPECT_EQ(c.Count(MyEventCode::MATCH_RESULT), 0) << "an inactive player has not lost yet";
    ASSERT_TRUE(Pump({&c}, [&] { return c.Count(MyEventCode::MATCH_RESULT) == 1; }));
    auto res = J_MatchResult::FromJSON(c.LastText(MyEventCode::MATCH_RESULT));
    ASSERT_TRUE(res);
    int dIdx = res->m_Info[0].ID == "dev-d" ? 0 : 1;
    EXPECT_EQ(res->m_Info[static_cast<std::size_t>(dIdx)].MatchRank, 1);
    EXPECT_TRUE(res->m_Info[static_cast<std::size_t>(dIdx)].Giveup);
    EXPECT_EQ(res->m_Info[static_cast<std::size_t>(1 - dIdx)].MatchRank, 0);
}

TEST_P(MatchTest, AnInactivePlayerRejoinsWithTheWholeMatchAndPlayGoesOn) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) { c.playerTtlMs = 5000; });
    Device a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Meet(a, b, Key(GameType::RANKING_WORLD_LARGE_CUSHION3, 5, "rj"));
    Game g;
    StartMatch(a, b, g);
    Report(g, *g.breaker, C(CUSHION::CUSHION));
    Report(g, *g.breaker, C(CUSHION::NONE));
    // The previous striker sends the final positions; the server keeps the last ones.
    Dict positions{{0, Value(eng::Vector3(0.5f, 0.03f, 0.1f))}, {1, Value(eng::Vector3(-0.4f, 0.03f, 0.2f))}};
    ASSERT_TRUE(g.breaker->client.OpRaiseEvent(ToByte(MyEventCode::LAST_BALL_POSITION), Value(positions),
                                               proto::Receivers::Others, true));
    ASSERT_TRUE(Pump({g.second}, [&] { return g.second->Count(MyEventCode::LAST_BALL_POSITION) == 1; }));

    Device& away = *g.breaker;
    Device& stays = *g.second;
    away.client.Disconnect();
    ASSERT_TRUE(Pump({&stays, &away}, [&] { return stays.Count(MyEventCode::USER_CONNECTION_STATE) == 1; }));
    away.events.clear();
    ASSERT_TRUE(away.client.ReconnectAndRejoin());
    ASSERT_TRUE(Pump({&stays, &away}, [&] {
        return away.Count(MyEventCode::TURN_NEXT) == 1 && away.Count(MyEventCode::LAST_BALL_POSITION) == 1 &&
               stays.Count(MyEventCode::USER_CONNECTION_STATE) == 2;
    }));
    auto back = J_UserConnectionState::FromJSON(stays.LastText(MyEventCode::USER_CONNECTION_STATE));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->Inactive);
    EXPECT_TRUE(back->Rejoin);
    EXPECT_EQ(away.Count(MyEventCode::MATCH_START), 1);
    EXPECT_EQ(away.Count(MyEventCode::MATCH_USERINFO), 1);
    auto now = J_TurnNext::FromJSON(away.LastText(MyEventCode::TURN_NEXT));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->TurnCount, 2);
    EXPECT_EQ(now->ID, stays.id);
    EXPECT_EQ(now->m_Info[0].Points, 1);
    EXPECT_EQ(now->m_Info[0].Hightrun, 1);
    EXPECT_FALSE(now->End);
    EXPECT_EQ(*away.Last(MyEventCode::LAST_BALL_POSITION), Value(positions));

    J_TurnNext m = Report(g, stays, C(CUSHION::CUSHION));
    EXPECT_EQ(m.m_Info[1].Points, 1);
    EXPECT_EQ(m.TurnCount, 3);
}

TEST_P(MatchTest, TheShotClockPassesTheTurnOnTimeoutAndOnSilence) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) { c.turnGraceMs = 400; });
    Device a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    // A shot time of 0 s: the silence limit is the grace alone.
    Meet(a, b, Key(GameType::RANKING_WORLD_LARGE_CUSHION3, 5, "clock", 0));
    Game g;
    StartMatch(a, b, g);
    // The striker's device raises TIMEOUT: the turn passes with the code -1 at once.
    int n = g.second->Count(MyEventCode::TURN_NEXT), nb = g.breaker->Count(MyEventCode::TURN_NEXT);
    ASSERT_TRUE(g.breaker->client.OpRaiseEvent(ToByte(MyEventCode::TIMEOUT), Value(),
                                               proto::Receivers::Others, true));
    // Both copies, so that the breaker's is not taken below for the one the silence brings.
    ASSERT_TRUE(Pump(
        {&a, &b},
        [&] {
            return g.second->Count(MyEventCode::TURN_NEXT) > n &&
                   g.breaker->Count(MyEventCode::TURN_NEXT) > nb;
        },
        std::chrono::milliseconds(300)));
    auto m = J_TurnNext::FromJSON(g.second->LastText(MyEventCode::TURN_NEXT));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_ResultCushion, -1);
    EXPECT_EQ(m->ID, g.second->id);
    EXPECT_EQ(m->TurnCount, 1);
    // A TIMEOUT from the player who is not striking is dropped.
    ASSERT_TRUE(g.breaker->client.OpRaiseEvent(ToByte(MyEventCode::TIMEOUT), Value(),
                                               proto::Receivers::Others, true));
    // The striker stays silent: after the grace the server passes the turn itself.
    n = g.breaker->Count(MyEventCode::TURN_NEXT);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return g.breaker->Count(MyEventCode::TURN_NEXT) > n; }));
    m = J_TurnNext::FromJSON(g.breaker->LastText(MyEventCode::TURN_NEXT));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_ResultCushion, -1);
    EXPECT_EQ(m->ID, g.breaker->id);
    EXPECT_EQ(m->TurnCount, 2);
    EXPECT_EQ(g.second->Count(MyEventCode::TIMEOUT), 1);
}

TEST_P(MatchTest, ARankingMatchIsCalledOffWhenAPlayerCannotPayTheFee) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        c.startGold = 150;
        c.gameTypes = {{1, 1000, 0, 500, 15, 30, 20}};
    });
    Device a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    U_GameType t;
    t.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
    t.SetRanking(1, 1, 0, 1000, 0, 500, 15, 30);
    Meet(a, b, t.ToJSON());
    for (Device* p : {&a, &b})
        ASSERT_TRUE(p->Op(MyEventCode::MATCH_USERINFO, Dict{{1, Value(std::int32_t{1})}}));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Count(MyEventCode::MATCH_USERINFO) == 1; }));
    ASSERT_TRUE(a.Op(MyEventCode::MATCH_START));
    ASSERT_TRUE(b.Op(MyEventCode::MATCH_START));
    ASSERT_TRUE(Pump({&a, &b}, [&] {
        return a.Count(MyEventCode::MATCH_FAILED) == 1 && b.Count(MyEventCode::MATCH_FAILED) == 1;
    }));
    EXPECT_EQ(a.Count(MyEventCode::MATCH_START), 0);
    auto store = srv::OpenAccountStore(server.Database().Setting(), server.Database().Dir());
    EXPECT_EQ(store->Find("dev-a")->Gold, 150) << "nobody paid";
    EXPECT_TRUE(store->OpenMatches().empty());
}

TEST_P(MatchTest, APlayerLeavingBeforeTheStartCallsItOff) {
    TestServer server(GetParam());
    Device a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Meet(a, b, Key(GameType::RANKING_WORLD_LARGE_CUSHION3, 5, "off"));
    for (Device* p : {&a, &b})
        ASSERT_TRUE(p->Op(MyEventCode::MATCH_USERINFO, Dict{{1, Value(std::int32_t{0})}}));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Count(MyEventCode::MATCH_USERINFO) == 1; }));
    ASSERT_TRUE(a.Op(MyEventCode::MATCH_START));
    ASSERT_TRUE(b.client.OpLeaveRoom(false));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Count(MyEventCode::MATCH_FAILED) == 1; }));
    EXPECT_EQ(a.Count(MyEventCode::MATCH_START), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, MatchTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

namespace {

// A server of the test's own on a database that outlives it, with its log lines kept.
struct OwnServer {
    std::mutex mutex;
    std::vector<std::string> lines;
    srv::EventLog log{[this](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }};
    std::unique_ptr<srv::Server> server;
    OwnServer(const testsupport::TestDatabase& db) {
        srv::ServerConfig c;
        c.port = 0;
        c.dataDir = db.Dir();
        c.database = db.Setting();
        server = std::make_unique<srv::Server>(c, &log);
        std::string error;
        EXPECT_TRUE(server->Start(error)) << error;
        server->RunInBackground();
    }
    int Count(const std::string& text) {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
};

} // namespace

TEST_P(MatchTest, AServerStoppedDuringAMatchEndsItWithoutAWinnerAtItsNextStart) {
    testsupport::TestDatabase db(GetParam());
    std::string room;
    {
        OwnServer first(db);
        Device a("dev-a"), b("dev-b");
        for (Device* d : {&a, &b}) {
            ASSERT_TRUE(d->client.ConnectToMaster(first.server->Address()));
            ASSERT_TRUE(Pump({d}, [&] { return d->lobbyJoined > 0; }));
        }
        // A ranking room of the default offer: 100 chips to enter.
        U_GameType t;
        t.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
        t.SetRanking(1, 0, 0, 200, 0, 100, 10, 30);
        Meet(a, b, t.ToJSON());
        Game g;
        StartMatch(a, b, g);
        Report(g, *g.breaker, C(CUSHION::CUSHION));
        first.server->Stop();
        ASSERT_TRUE(Pump({&a, &b}, [&] { return a.disconnected > 0 && b.disconnected > 0; }));
        EXPECT_EQ(a.Count(MyEventCode::MATCH_RESULT), 0) << "no result for a match that was not played out";
    }
    {
        auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
        EXPECT_EQ(store->OpenMatches().size(), 1u);
        EXPECT_EQ(store->Find("dev-a")->Gold, 900) << "the fee was taken at the start";
    }
    OwnServer second(db);
    ASSERT_TRUE(WaitFor([&] { return second.Count("match.interrupted") == 1; }));
    auto store = srv::OpenAccountStore(db.Setting(), db.Dir());
    EXPECT_TRUE(store->OpenMatches().empty());
    auto a = store->Find("dev-a");
    ASSERT_TRUE(a);
    EXPECT_EQ(store->Totals(a->Idx, 0).Matches, 0) << "an interrupted match leaves no stats";
    EXPECT_EQ(a->Gold, 1000) << "and its fees are back";
    EXPECT_EQ(store->Find("dev-b")->Gold, 1000);
    EXPECT_TRUE(srv::Purse(*store).LedgerCheck().empty());
}
