// Headless players against the real billiards-server process on 127.0.0.1, with the short
// times of the demo's settings (3 s times-to-live and turn grace, one ranking room per
// discipline to 1 point, fee 100 chips, prize 180).

#include "engine/core/Log.h"
#include "game/bot/BotClient.h"
#include "game/bot/BotProgram.h"
#include "game/bot/OnlineBot.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using bot::BotClient;
using bot::Discipline;
using bot::MatchKind;
using Clock = std::chrono::steady_clock;

class OnlineMatch : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<testsupport::ServerProcess>(
            testsupport::ServerProcess::Options{.config = bot::DemoServerConfig()});
        ASSERT_TRUE(server->Started());
        server->ReadInBackground();
    }

    std::unique_ptr<BotClient> Bot(const std::string& id, Discipline d, MatchKind kind,
                                   const std::string& code = {}) {
        BotClient::Options o;
        o.server = server->Address();
        o.userId = id;
        o.discipline = d;
        o.kind = kind;
        o.code = code;
        o.seed = std::hash<std::string>{}(id);
        o.thinkSeconds = 0.02;
        o.readySeconds = 0.1;
        o.resultDelaySeconds = 0.05;
        o.trials = 12;
        return std::make_unique<BotClient>(o);
    }

    // Steps the bots until `done` holds (true) or a bot fails or the limit passes (false).
    static bool Run(const std::vector<BotClient*>& bots, const std::function<bool()>& done,
                    double seconds = 60) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            for (BotClient* b : bots) {
                b->Step();
                if (b->Failed()) {
                    ADD_FAILURE() << b->UserId() << ": " << b->Error();
                    return false;
                }
            }
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static bool AllDone(const std::vector<BotClient*>& bots) {
        for (BotClient* b : bots)
            if (!b->Done()) return false;
        return true;
    }
    // The first opens the room, the second looks for it once it is open.
    static void Meet(BotClient& a, BotClient& b) {
        a.Start();
        ASSERT_TRUE(Run(
            {&a}, [&] { return a.InRoom(); }, 10))
            << "no room for " << a.UserId();
        b.Start();
    }

    // The winner's id from a match result ("" when nobody won).
    static std::string Winner(const J_MatchResult& r) {
        for (const auto& e : r.m_Info)
            if (e.MatchRank == 0) return e.ID;
        return {};
    }

    // Every stroke was replayed by the other device to the same bits as the striker's own table
    // (before the final positions came), and both devices saw the same turn messages.
    static void ExpectSameTables(const BotClient& a, const BotClient& b) {
        int strokes = 0;
        for (const BotClient::Turn& ta : a.Turns()) {
            const BotClient::Turn* tb = nullptr;
            for (const BotClient::Turn& t : b.Turns())
                if (t.turn == ta.turn) tb = &t;
            ASSERT_NE(tb, nullptr) << "turn " << ta.turn << " only at " << a.UserId();
            if (!ta.mine && !tb->mine) continue; // a time-out: no stroke
            const BotClient::Turn& striker = ta.mine ? ta : *tb;
            const BotClient::Turn& receiver = ta.mine ? *tb : ta;
            ASSERT_TRUE(receiver.replayed) << "turn " << ta.turn << " was not replayed";
            ASSERT_FALSE(striker.table.empty());
            EXPECT_TRUE(bot::BitIdentical(striker.table, receiver.table)) << "turn " << ta.turn;
            ++strokes;
        }
        EXPECT_GT(strokes, 0);
        EXPECT_EQ(a.Desyncs(), 0);
        EXPECT_EQ(b.Desyncs(), 0);
    }

    eng::LogCapture log; // the headless tables' warnings stay off the test's output
    std::unique_ptr<testsupport::ServerProcess> server;
};

// Players through the game's own objects (OnlineBot): the table scene, its HUD and the online
// client on each side, each on a thread of its own (a World's singletons belong to its thread).
// They sign in with U_Photon, meet through the HUD's search, start through the ready popup and
// play every stroke by the HUD operations until the server's result.
class Players : public OnlineMatch {
protected:
    using Record = bot::OnlineBotThread::Record;

    bot::OnlineBot::Options Player(const std::string& id, Discipline d, MatchKind kind,
                                   const std::string& code = {}) {
        bot::OnlineBot::Options o;
        o.server = server->Address();
        o.userId = id;
        o.discipline = d;
        o.kind = kind;
        o.code = code;
        o.seed = std::hash<std::string>{}(id);
        o.trials = 12; // three-cushion takes a stroke that scores when one is found
        o.pace = 8;
        o.print = [this](const std::string& l) {
            std::lock_guard lock(m_LinesMutex);
            m_Lines += l + "\n";
        };
        return o;
    }
    std::unique_ptr<bot::OnlineBotThread> Start(bot::OnlineBot::Options o, double seconds = 90) {
        return std::make_unique<bot::OnlineBotThread>(std::move(o), seconds);
    }
    // Waits (wall clock) until `done` holds.
    static bool WaitFor(const std::function<bool()>& done, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // The first opens the room, the second looks for it once it is open; both play to the end.
    std::array<Record, 2> Match(bot::OnlineBot::Options a, bot::OnlineBot::Options b, double seconds = 90) {
        auto pa = Start(std::move(a), seconds);
        EXPECT_TRUE(WaitFor([&] { return pa->InRoom() || pa->Over(); }, 20)) << "no room";
        auto pb = Start(std::move(b), seconds);
        return {pa->Wait(), pb->Wait()};
    }
    std::string Lines() {
        std::lock_guard lock(m_LinesMutex);
        return m_Lines;
    }
    // Every stroke was replayed by the other device to the same bits as the striker's table
    // at rest, and both devices saw the same turn messages and result.
    void ExpectSameMatch(const std::array<Record, 2>& r) {
        for (const Record& side : r) {
            ASSERT_EQ(side.error, "") << side.id << "\n" << Lines();
            ASSERT_TRUE(side.result) << side.id;
        }
        EXPECT_EQ(r[0].result->ToJSON(), r[1].result->ToJSON());
        EXPECT_EQ(r[0].nexts, r[1].nexts);
        // Every stroke played was judged and reported: none was swept away or left to the clock.
        for (const Record& side : r)
            EXPECT_EQ(side.sent.shots, std::count_if(side.turns.begin(), side.turns.end(),
                                                     [](const auto& t) { return t.mine; }))
                << side.id << "\n"
                << Lines();
        const bot::TableCheck check = bot::CompareTables(r[0].turns, r[1].turns);
        EXPECT_GT(check.checked, 0) << Lines();
        EXPECT_EQ(check.differed, std::vector<int>{}) << Lines();
        RecordProperty("replays_checked", check.checked);
    }

private:
    std::mutex m_LinesMutex;
    std::string m_Lines;
};

class RankingMatch : public Players, public ::testing::WithParamInterface<Discipline> {};

TEST_P(RankingMatch, TwoPlayersFinishWithTheSameTablesTheServersScoresAndPurses) {
    const Discipline d = GetParam();
    const std::string tag = bot::DisciplineName(d);
    // Four-ball's final three-cushion phase can take long for a chooser that does not aim for
    // it (15-80 s on 5 cores): a wider stall limit.
    const double limit = d == Discipline::Ball4 ? 180 : 90;
    const auto r =
        Match(Player("ra-" + tag, d, MatchKind::Ranking), Player("rb-" + tag, d, MatchKind::Ranking), limit);
    ExpectSameMatch(r);
    if (HasFatalFailure()) return;
    const J_MatchResult& result = *r[0].result;
    const std::string winner = Winner(result);
    ASSERT_TRUE(winner == r[0].id || winner == r[1].id) << result.ToJSON();
    ASSERT_FALSE(r[0].nexts.empty());
    const J_TurnNext& last = r[0].nexts.back();
    EXPECT_TRUE(last.End);
    for (const Record& side : r) {
        // The HUD ends on the server's scores: carom those of the result (four-ball shows ten
        // times them); eight-ball, whose result counts the balls potted, those of the last
        // turn, with the winner at the win point.
        ASSERT_EQ(side.shown.size(), 2u) << side.id;
        for (const auto& e : result.m_Info) {
            ASSERT_TRUE(side.shown.count(e.ID)) << side.id << " shows no score of " << e.ID;
            const int shown = side.shown.at(e.ID);
            const J_TurnNext::INFO* turn = last.Get(e.ID);
            ASSERT_NE(turn, nullptr) << e.ID;
            if (d != Discipline::Ball8) {
                EXPECT_EQ(shown, d == Discipline::Ball4 ? e.Points * 10 : e.Points)
                    << side.id << " of " << e.ID;
                EXPECT_EQ(turn->Points, e.Points) << e.ID;
            } else {
                EXPECT_EQ(shown, turn->Points) << side.id << " of " << e.ID;
                EXPECT_EQ(e.MatchRank == 0, turn->Points >= turn->WinPoint) << side.id << " of " << e.ID;
            }
        }
        // The entry fee (100) is taken at the start and the prize (180) paid to the winner.
        EXPECT_GE(side.chalkChips, 2)
            << side.id << " (the other side away " << side.opponentAway << " times)\n"
            << Lines() << "\nthe server's log:\n"
            << server->Text();
        const std::int64_t expected = side.chipsAtSignIn - 100 + (side.id == winner ? 180 : 0);
        EXPECT_EQ(side.chips, expected) << side.id;
        for (const auto& e : result.m_Info)
            if (e.ID == side.id) {
                EXPECT_EQ(e.Gold, expected);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Disciplines, RankingMatch,
                         ::testing::Values(Discipline::Cushion3, Discipline::Ball4, Discipline::Ball8),
                         [](const ::testing::TestParamInfo<Discipline>& p) {
                             std::string n = bot::DisciplineName(p.param);
                             std::erase(n, '-');
                             return n;
                         });

TEST_F(Players, FriendlyAndPrivateMatchesAreFreeAndPlayedToTheEnd) {
    // Both matches at once (their rooms never meet: the friendly flag and the code differ).
    std::array<Record, 2> friendly, secret;
    std::thread other([&] {
        friendly = Match(Player("fa-friendly", Discipline::Ball8, MatchKind::Friendly),
                         Player("fb-friendly", Discipline::Ball8, MatchKind::Friendly));
    });
    secret = Match(Player("fa-private", Discipline::Ball8, MatchKind::Private, "4711"),
                   Player("fb-private", Discipline::Ball8, MatchKind::Private, "4711"));
    other.join();
    for (const auto* r : {&friendly, &secret}) {
        SCOPED_TRACE((*r)[0].id);
        ExpectSameMatch(*r);
        for (const Record& side : *r) {
            EXPECT_EQ(side.chalkChips, 0) << side.id;
            EXPECT_EQ(side.chips, side.chipsAtSignIn) << side.id;
        }
    }
}

TEST_F(Players, PrivateMatchesOfDifferentCodesNeverMeet) {
    auto a = Start(Player("pa", Discipline::Cushion3, MatchKind::Private, "1111"), 30);
    ASSERT_TRUE(WaitFor([&] { return a->InRoom(); }, 20));
    auto b = Start(Player("pb", Discipline::Cushion3, MatchKind::Private, "2222"), 30);
    // Each waits 1 to 3 s in its own room, gives up and looks again: several rounds.
    bool bothInRooms = false;
    WaitFor(
        [&] {
            bothInRooms = bothInRooms || (a->InRoom() && b->InRoom());
            return a->InMatch() || b->InMatch();
        },
        7);
    EXPECT_TRUE(bothInRooms);
    EXPECT_FALSE(a->InMatch());
    EXPECT_FALSE(b->InMatch());
}

TEST_F(Players, AKilledClientLosesAfterTheTimeToLive) {
    auto a = Start(Player("ka", Discipline::Ball8, MatchKind::Private, "9090"), 60);
    ASSERT_TRUE(WaitFor([&] { return a->InRoom(); }, 20));
    // The other player is a billiards-bot process of its own, killed in the match.
    const std::string program = testsupport::ProgramPath("billiards-bot");
    std::vector<std::string> args = {program,   "--server",   server->Address(),
                                     "--table", "eight-ball", "--match",
                                     "private", "--code",     "9090",
                                     "--id",    "kb",         "--pace",
                                     "8"};
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0) << program;
    posix_spawn_file_actions_destroy(&actions);
    const bool started = WaitFor([&] { return a->InMatch() && a->TurnsSeen() >= 1; }, 30);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(started) << Lines();

    const Record& r = a->Wait();
    ASSERT_EQ(r.error, "") << Lines();
    EXPECT_GE(r.opponentAway, 1); // told that the opponent may come back, first
    ASSERT_TRUE(r.result);
    EXPECT_EQ(Winner(*r.result), "ka");
    for (const auto& e : r.result->m_Info)
        if (e.ID == "kb") {
            EXPECT_TRUE(e.Giveup);
        }
}

// The wire-level client (BotClient) stays for what the game's own objects do not do: a socket
// cut in a first match (the game plays it with the heartbeat off, so it goes back to the menu
// rather than rejoining), and several tables taking turns on one thread.
TEST_F(OnlineMatch, AClientCutMidTurnRejoinsAndTheMatchGoesOn) {
    auto a = Bot("ca", Discipline::Cushion3, MatchKind::Ranking);
    auto b = Bot("cb", Discipline::Cushion3, MatchKind::Ranking);
    Meet(*a, *b);
    // The striker of the second turn loses its socket between its stroke and its report.
    BotClient* cut = nullptr;
    ASSERT_TRUE(Run({a.get(), b.get()}, [&] {
        for (BotClient* p : {a.get(), b.get()})
            if (p->InMatch() && p->MyTurn() && p->Shooting() && p->CurrentTurn() >= 1) cut = p;
        return cut != nullptr;
    }));
    cut->CutConnection();
    BotClient* other = cut == a.get() ? b.get() : a.get();
    ASSERT_TRUE(Run({a.get(), b.get()}, [&] { return AllDone({a.get(), b.get()}); }));
    EXPECT_EQ(cut->Rejoins(), 1);
    EXPECT_GE(other->OpponentAwayCount(), 1);
    ASSERT_TRUE(a->Result() && b->Result());
    EXPECT_EQ(a->Result()->ToJSON(), b->Result()->ToJSON());
    for (const auto& e : a->Result()->m_Info)
        EXPECT_FALSE(e.Giveup);
    ExpectSameTables(*a, *b);
}

TEST_F(OnlineMatch, MatchesOfOtherDisciplinesInOneProcessKeepTheirTablesApart) {
    // Each table lives in a world of its own; the worlds take turns on one thread.
    auto a = Bot("ma-4b", Discipline::Ball4, MatchKind::Private, "41");
    auto b = Bot("mb-4b", Discipline::Ball4, MatchKind::Private, "41");
    auto c = Bot("ma-8b", Discipline::Ball8, MatchKind::Private, "81");
    auto d = Bot("mb-8b", Discipline::Ball8, MatchKind::Private, "81");
    Meet(*a, *b);
    Meet(*c, *d);
    ASSERT_TRUE(Run({a.get(), b.get(), c.get(), d.get()}, [&] { return c->Done() && d->Done(); }));
    ExpectSameTables(*c, *d);
    ExpectSameTables(*a, *b); // the four-ball match as far as it went
}

TEST(BotProgram, BadOptionsExitWithTwo) {
    for (const std::string args :
         {"--table snooker --server ws://127.0.0.1:1/", "--match private --server ws://127.0.0.1:1/", "",
          "--demo --server ws://127.0.0.1:1/", "--server localhost:1"}) {
        const auto r = testsupport::RunCommand(testsupport::ProgramPath("billiards-bot") + " " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("billiards-bot: "), std::string::npos) << args;
    }
}

TEST(BotProgram, DemoPlaysAMatchOfEachDiscipline) {
    const auto r = testsupport::RunCommand(testsupport::ProgramPath("billiards-bot") + " --demo");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* d : {"three-cushion", "four-ball", "eight-ball"})
        EXPECT_NE(r.out.find(std::string("match ") + d + ": winner "), std::string::npos) << d << "\n"
                                                                                          << r.out;
    EXPECT_NE(r.out.find("turn 0: "), std::string::npos);
    // The three matches' replays were checked, none differing.
    std::size_t clean = 0;
    for (std::size_t at = 0; (at = r.out.find(" 0 differed; chips", at)) != std::string::npos; ++at)
        ++clean;
    EXPECT_EQ(clean, 3u) << r.out;
}

} // namespace
