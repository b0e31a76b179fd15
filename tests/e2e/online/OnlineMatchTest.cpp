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

class RankingMatch : public OnlineMatch, public ::testing::WithParamInterface<Discipline> {};

TEST_P(RankingMatch, TwoBotsFinishWithTheSameTablesScoresAndPurses) {
    const std::string tag = bot::DisciplineName(GetParam());
    auto a = Bot("ra-" + tag, GetParam(), MatchKind::Ranking);
    auto b = Bot("rb-" + tag, GetParam(), MatchKind::Ranking);
    Meet(*a, *b);
    ASSERT_TRUE(Run({a.get(), b.get()}, [&] { return AllDone({a.get(), b.get()}); }));

    ASSERT_TRUE(a->Result() && b->Result());
    EXPECT_EQ(a->Result()->ToJSON(), b->Result()->ToJSON());
    const std::string winner = Winner(*a->Result());
    ASSERT_TRUE(winner == a->UserId() || winner == b->UserId()) << a->Result()->ToJSON();

    ExpectSameTables(*a, *b);
    // Both hold the server's account of every turn, in the same order, and it ends the match.
    EXPECT_EQ(a->TurnNexts(), b->TurnNexts());
    ASSERT_FALSE(a->TurnNexts().empty());
    const J_TurnNext& last = a->TurnNexts().back();
    EXPECT_TRUE(last.End);
    for (const auto& e : a->Result()->m_Info) {
        const J_TurnNext::INFO* seen = last.Get(e.ID);
        ASSERT_NE(seen, nullptr);
        // The score of the last turn is the result's (eight-ball: the rack won; the result
        // counts the group's balls instead).
        if (GetParam() == Discipline::Ball8)
            EXPECT_EQ(seen->Points, e.ID == winner ? 1 : 0) << e.ID;
        else
            EXPECT_EQ(seen->Points, e.Points) << e.ID;
    }

    // The entry fee (100) is taken at the start and the prize (180) paid to the winner.
    for (BotClient* p : {a.get(), b.get()}) {
        EXPECT_GE(p->ChalkChipCount(), 2) << p->UserId();
        const std::int64_t expected = p->ChipsAtSignIn() - 100 + (p->UserId() == winner ? 180 : 0);
        EXPECT_EQ(p->Chips(), expected) << p->UserId();
        for (const auto& e : p->Result()->m_Info)
            if (e.ID == p->UserId()) {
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

TEST_F(OnlineMatch, FriendlyAndPrivateMatchesAreFreeAndPlayedToTheEnd) {
    struct Case {
        MatchKind kind;
        std::string code;
    };
    for (const Case& c : {Case{MatchKind::Friendly, ""}, Case{MatchKind::Private, "4711"}}) {
        SCOPED_TRACE(bot::MatchKindName(c.kind));
        const std::string tag = bot::MatchKindName(c.kind);
        auto a = Bot("fa-" + tag, Discipline::Ball8, c.kind, c.code);
        auto b = Bot("fb-" + tag, Discipline::Ball8, c.kind, c.code);
        Meet(*a, *b);
        ASSERT_TRUE(Run({a.get(), b.get()}, [&] { return AllDone({a.get(), b.get()}); }));
        ASSERT_TRUE(a->Result() && b->Result());
        EXPECT_EQ(a->Result()->ToJSON(), b->Result()->ToJSON());
        ExpectSameTables(*a, *b);
        for (BotClient* p : {a.get(), b.get()}) {
            EXPECT_EQ(p->ChalkChipCount(), 0);
            EXPECT_EQ(p->Chips(), p->ChipsAtSignIn());
        }
    }
}

TEST_F(OnlineMatch, PrivateMatchesOfDifferentCodesNeverMeet) {
    auto a = Bot("pa", Discipline::Cushion3, MatchKind::Private, "1111");
    auto b = Bot("pb", Discipline::Cushion3, MatchKind::Private, "2222");
    Meet(*a, *b);
    // Each waits 1 to 3 s in its own room, gives up and looks again: several rounds.
    bool bothInRooms = false;
    Run(
        {a.get(), b.get()},
        [&] {
            bothInRooms = bothInRooms || (a->InRoom() && b->InRoom());
            return a->InMatch() || b->InMatch();
        },
        7);
    EXPECT_TRUE(bothInRooms);
    EXPECT_FALSE(a->InMatch());
    EXPECT_FALSE(b->InMatch());
}

TEST_F(OnlineMatch, AKilledClientLosesAfterTheTimeToLive) {
    auto a = Bot("ka", Discipline::Ball8, MatchKind::Private, "9090");
    a->Start();
    ASSERT_TRUE(Run(
        {a.get()}, [&] { return a->InRoom(); }, 10));
    // The other player is a billiards-bot process of its own, killed in the match.
    const std::string program = testsupport::ProgramPath("billiards-bot");
    std::vector<std::string> args = {program,   "--server", server->Address(), "--table", "eight-ball",
                                     "--match", "private",  "--code",          "9090",    "--id",
                                     "kb"};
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
    const bool started = Run(
        {a.get()}, [&] { return a->InMatch() && a->TurnNexts().size() >= 1; }, 20);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(started);

    ASSERT_TRUE(Run(
        {a.get()}, [&] { return a->Done(); }, 20));
    EXPECT_GE(a->OpponentAwayCount(), 1); // told that the opponent may come back, first
    ASSERT_TRUE(a->Result());
    EXPECT_EQ(Winner(*a->Result()), "ka");
    for (const auto& e : a->Result()->m_Info)
        if (e.ID == "kb") {
            EXPECT_TRUE(e.Giveup);
        }
}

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

// Two players through the game's own objects: the table scene, its HUD and the online client on
// each side, each on a thread of its own (a World's singletons belong to its thread). They sign
// in with U_Photon, meet through the HUD's search, start through the ready popup and play every
// stroke by the HUD operations until the server's result.
class GameObjectsMatch : public OnlineMatch, public ::testing::WithParamInterface<Discipline> {
protected:
    struct Side {
        std::string id;
        std::vector<std::string> lines;
        std::string error;
        std::vector<J_TurnNext> nexts;
        std::optional<J_MatchResult> result;
        std::map<std::string, int> shown; // the scores the device's HUD shows at the end
        int strokes = 0;
    };

    std::array<Side, 2> Play(Discipline d, MatchKind kind, const std::string& code, double seconds) {
        std::array<Side, 2> sides;
        const std::string tag = bot::DisciplineName(d);
        sides[0].id = "oa-" + tag;
        sides[1].id = "ob-" + tag;
        std::mutex mutex;
        const auto play = [&](Side& side) {
            bot::OnlineBot::Options o;
            o.server = server->Address();
            o.userId = side.id;
            o.discipline = d;
            o.kind = kind;
            o.code = code;
            o.seed = std::hash<std::string>{}(side.id);
            o.trials = 12; // three-cushion takes a stroke that scores when one is found
            o.pace = 8;
            o.print = [&](const std::string& l) {
                std::lock_guard lock(mutex);
                side.lines.push_back(l);
            };
            bot::OnlineBot b(o);
            b.Start();
            const auto until = Clock::now() + std::chrono::duration<double>(seconds);
            while (Clock::now() < until && !b.Done() && !b.Failed()) {
                b.Step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::lock_guard lock(mutex);
            side.error = b.Failed() ? b.Error() : b.Done() ? "" : "no result in time";
            side.nexts = b.TurnNexts();
            side.result = b.Result();
            side.shown = b.ShownPoints();
            side.strokes = b.Strokes();
        };
        std::thread ta(play, std::ref(sides[0]));
        std::thread tb(play, std::ref(sides[1]));
        ta.join();
        tb.join();
        return sides;
    }

    static std::string Lines(const std::array<Side, 2>& sides) {
        std::string all;
        for (const Side& side : sides)
            for (const auto& l : side.lines)
                all += l + "\n";
        return all;
    }
};

TEST_P(GameObjectsMatch, TwoPlayersFinishARankingMatchWithTheServersScores) {
    const auto sides = Play(GetParam(), MatchKind::Ranking, "", 90);
    const std::string all = Lines(sides);
    for (const Side& side : sides) {
        ASSERT_EQ(side.error, "") << side.id << "\n" << all;
        ASSERT_TRUE(side.result) << side.id;
    }
    EXPECT_GE(sides[0].strokes + sides[1].strokes, 1) << all;
    EXPECT_EQ(sides[0].result->ToJSON(), sides[1].result->ToJSON());
    EXPECT_EQ(sides[0].nexts, sides[1].nexts);
    // Each device's HUD ends on the server's scores: carom those of the result (four-ball shows
    // ten times them); eight-ball, whose result counts the balls potted, those of the last turn,
    // with the result's winner at the win point.
    const Discipline d = GetParam();
    ASSERT_FALSE(sides[0].nexts.empty());
    const J_TurnNext& last = sides[0].nexts.back();
    for (const Side& side : sides) {
        ASSERT_EQ(side.shown.size(), 2u) << side.id;
        for (const auto& e : side.result->m_Info) {
            ASSERT_TRUE(side.shown.count(e.ID)) << side.id << " shows no score of " << e.ID;
            const int shown = side.shown.at(e.ID);
            if (d != Discipline::Ball8) {
                EXPECT_EQ(shown, d == Discipline::Ball4 ? e.Points * 10 : e.Points)
                    << side.id << " of " << e.ID;
                continue;
            }
            const J_TurnNext::INFO* turn = last.Get(e.ID);
            ASSERT_NE(turn, nullptr) << e.ID;
            EXPECT_EQ(shown, turn->Points) << side.id << " of " << e.ID;
            EXPECT_EQ(e.MatchRank == 0, turn->Points >= turn->WinPoint) << side.id << " of " << e.ID;
        }
    }
}

// Four-ball is left out: its match does not finish reliably within the limit this way (the
// break can time out while the balls are thrown, and the final three-cushion phase is long for
// a chooser that does not aim for it); see game/bot/README.md.
INSTANTIATE_TEST_SUITE_P(Disciplines, GameObjectsMatch,
                         ::testing::Values(Discipline::Cushion3, Discipline::Ball8),
                         [](const ::testing::TestParamInfo<Discipline>& p) {
                             std::string n = bot::DisciplineName(p.param);
                             std::erase(n, '-');
                             return n;
                         });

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
    EXPECT_EQ(r.out.find("differed; chips") == std::string::npos, false);
    EXPECT_EQ(r.out.find(" 1 differed"), std::string::npos);
}

} // namespace
