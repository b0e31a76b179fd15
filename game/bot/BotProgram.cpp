#include "game/bot/BotProgram.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "game/bot/BotClient.h"
#include "game/bot/BotLoad.h"
#include "game/bot/LocalServer.h"
#include "game/bot/OnlineBot.h"
#include "game/scenes/PracticeSim.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

namespace bot {
namespace {

using Clock = std::chrono::steady_clock;

// The game's info lines would mix with the bot's: they are dropped; with --log each distinct
// warning or error of the game's objects is written once on `err` at the end, with how often it
// came (a headless table has no texts to look up, so it warns of those).
class QuietLog : public eng::LogSink {
public:
    QuietLog(std::ostream& err, bool show) : m_Err(err), m_Show(show) { eng::Log::AddSink(this); }
    ~QuietLog() override {
        eng::Log::RemoveSink(this);
        if (m_Show)
            for (const auto& [line, count] : m_Lines)
                m_Err << "billiards-bot: " << line
                      << (count > 1 ? " (" + std::to_string(count) + " times)" : "") << "\n";
    }
    void Write(eng::LogLevel level, std::string_view line) override {
        if (level == eng::LogLevel::Info) return;
        std::lock_guard lock(m_Mutex);
        const std::string text =
            std::string(level == eng::LogLevel::Error ? "error: " : "warning: ") + std::string(line);
        for (auto& [l, count] : m_Lines)
            if (l == text) {
                ++count;
                return;
            }
        if (m_Lines.size() < 100) m_Lines.push_back({text, 1});
    }

private:
    std::ostream& m_Err;
    bool m_Show;
    std::mutex m_Mutex;
    std::vector<std::pair<std::string, int>> m_Lines;
};

// Runs the players until each is over; false, with the reason, when one fails, the server dies
// or no turn comes for `stallSeconds`.
bool RunPlayers(const std::vector<OnlineBotThread*>& players, LocalServer* server, double stallSeconds,
                std::string& why) {
    auto progress = Clock::now();
    int seen = -1;
    for (;;) {
        bool allOver = true;
        int turns = 0;
        for (OnlineBotThread* p : players) {
            allOver = allOver && p->Over();
            turns += p->TurnsSeen() + (p->InRoom() ? 1 : 0) * 100000 + (p->InMatch() ? 1 : 0) * 200000 +
                     (p->Over() ? 1 : 0) * 400000;
        }
        if (allOver) break;
        if (turns != seen) {
            seen = turns;
            progress = Clock::now();
        } else if (std::chrono::duration<double>(Clock::now() - progress).count() > stallSeconds) {
            why = "the match stalled: nothing happened for " +
                  std::to_string(static_cast<int>(stallSeconds)) + " s";
            for (OnlineBotThread* p : players)
                p->Stop();
            return false;
        }
        if (server && !server->Alive()) {
            why = "billiards-server stopped";
            for (OnlineBotThread* p : players)
                p->Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (OnlineBotThread* p : players)
        if (const auto& r = p->Wait(); !r.error.empty()) {
            why = r.id + ": " + r.error;
            return false;
        }
    return true;
}

OnlineBot::Options PlayerOptions(const std::string& server, const std::string& id, Discipline d,
                                 MatchKind kind, const std::string& code, std::uint64_t seed, double pace,
                                 std::ostream& out, std::mutex& outMutex) {
    OnlineBot::Options o;
    o.server = server;
    o.userId = id;
    o.discipline = d;
    o.kind = kind;
    o.code = code;
    o.seed = seed;
    o.pace = pace;
    o.print = [&out, &outMutex](const std::string& line) {
        std::lock_guard lock(outMutex);
        out << line << std::endl;
    };
    return o;
}

int Demo(std::uint64_t seed, double pace, std::ostream& out, std::ostream& err) {
    LocalServer server(DemoServerConfig());
    if (server.address().empty()) {
        err << "billiards-bot: the demo's server could not start: " << server.error() << "\n";
        return 1;
    }
    out << "billiards-server " << server.address() << " (pid " << server.pid() << ")" << std::endl;
    std::mutex outMutex;
    int n = 0;
    for (Discipline d : {Discipline::Cushion3, Discipline::Ball4, Discipline::Ball8}) {
        std::vector<std::unique_ptr<OnlineBotThread>> players;
        for (const char* name : {"anna", "bert"}) {
            OnlineBot::Options o = PlayerOptions(
                server.address(), std::string(name) + "-" + DisciplineName(d), d, MatchKind::Ranking, "",
                seed * 7919 + static_cast<std::uint64_t>(++n), pace, out, outMutex);
            o.printTurns = players.empty(); // one account of each turn
            if (!players.empty()) {
                // The first opens the room; the second looks once it is open.
                const auto until = Clock::now() + std::chrono::seconds(20);
                while (!players[0]->InRoom() && !players[0]->Over() && Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!players[0]->InRoom()) {
                    const std::string why = players[0]->Over() ? players[0]->Wait().error : "no room in 20 s";
                    err << "billiards-bot: " << o.userId << "'s opponent found no room: " << why << "\n";
                    return 1;
                }
            }
            players.push_back(std::make_unique<OnlineBotThread>(std::move(o), 600));
        }
        std::string why;
        if (!RunPlayers({players[0].get(), players[1].get()}, &server, 60, why)) {
            err << "billiards-bot: the " << DisciplineName(d) << " match failed: " << why << "\n";
            return 1;
        }
        const auto& a = players[0]->Wait();
        const auto& b = players[1]->Wait();
        const TableCheck check = CompareTables(a.turns, b.turns);
        std::string purses;
        for (const auto* r : {&a, &b})
            purses += (purses.empty() ? "" : ", ") + r->id + " " + std::to_string(r->chipsAtSignIn) + " -> " +
                      std::to_string(r->chips);
        out << "  tables checked after " << check.checked << " turns, " << check.differed.size()
            << " differed; chips " << purses << std::endl;
        if (!check.differed.empty()) {
            err << "billiards-bot: the two tables of the " << DisciplineName(d)
                << " match went apart (a replay differed from the striker's table)\n";
            return 1;
        }
    }
    out << "demo: three matches played" << std::endl;
    return 0;
}

} // namespace

std::string DemoServerConfig(int shotSeconds) {
    const std::string shot = std::to_string(shotSeconds);
    const auto room = [&](int type, int winPoint) {
        return "{\"Type\":" + std::to_string(type) +
               ",\"Prize\":180,\"Chalk\":0,\"Chip\":100,\"WinningPoints\":10,\"WinPoint\":" +
               std::to_string(winPoint) + ",\"MaxShotTime\":" + shot + "}";
    };
    return "{\"bind\":\"127.0.0.1\",\"player_ttl_ms\":3000,\"empty_room_ttl_ms\":3000,\"turn_grace_ms\":3000,"
           "\"game_types\":[" +
           room(0, 1) + "," + room(100, 1) + "," + room(200, 1) + "]}";
}

int RunBotProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app("Headless players of online matches.", "billiards-bot");
    bool demo = false;
    std::string server, table = "three-cushion", match = "ranking", code, id;
    int matches = 1;
    std::uint64_t seed = 1;
    app.add_flag("--demo", demo, "start a local server and two bots that play a match of each discipline");
    app.add_option("--server", server, "the master server's address, ws://host:port/");
    app.add_option("--table", table, "three-cushion, four-ball or eight-ball")
        ->check(CLI::IsMember({"three-cushion", "four-ball", "eight-ball"}));
    app.add_option("--match", match, "ranking, friendly or private")
        ->check(CLI::IsMember({"ranking", "friendly", "private"}));
    app.add_option("--code", code, "the private match's code (digits)");
    app.add_option("--matches", matches, "matches to play")->check(CLI::Range(1, 1000000));
    app.add_option("--seed", seed, "the shot chooser's seed");
    int loadPairs = 0;
    double loadSeconds = 600;
    int loadProcesses = 0, trials = 4;
    app.add_option("--load", loadPairs, "play this many bot pairs against one server and report the figures")
        ->check(CLI::Range(1, 5000));
    app.add_option("--seconds", loadSeconds, "the load's window, seconds")->check(CLI::Range(1.0, 86400.0));
    app.add_option("--processes", loadProcesses, "the load's worker processes (default: one per 50 pairs)")
        ->check(CLI::Range(1, 256));
    app.add_option("--trials", trials, "the load's three-cushion search budget per stroke")
        ->check(CLI::Range(1, 100));
    bool gameObjects = false;
    app.add_flag("--game-objects", gameObjects,
                 "the load's players go through the game's own objects (a thread each) rather than the wire");
    double pace = 0;
    app.add_option("--pace", pace, "game seconds per wall second (default: 1, the demo 8)")
        ->check(CLI::Range(0.25, 16.0));
    bool showLog = false;
    app.add_flag("--log", showLog, "write the game objects' warnings and errors at the end");
    app.add_option("--id", id, "the guest id to sign in with (default: one of this run's own)");
    if (const std::optional<int> status = eng::ParseCommandLine(app, args, out, err)) return *status;
    const auto bad = [&](const std::string& what) {
        err << "billiards-bot: " << what << "\n(see billiards-bot --help)\n";
        return eng::kBadCommandLine;
    };
    if (demo && !server.empty())
        return bad("--demo starts its own server: give --demo or --server, not both");
    if (demo && loadPairs > 0) return bad("give --demo or --load, not both");
    if (!demo && loadPairs == 0 && server.empty())
        return bad("give --server ws://host:port/, --demo or --load N");
    if (match == "private" && code.empty()) return bad("a private match needs --code");
    if (match != "private" && !code.empty()) return bad("--code is for --match private");
    if (!code.empty() && code.find_first_not_of("0123456789") != std::string::npos)
        return bad("--code takes digits only");
    if (!server.empty() && server.rfind("ws://", 0) != 0 && server.rfind("wss://", 0) != 0)
        return bad("--server takes an address ws://host:port/ or wss://host:port/");

    if (pace == 0) pace = demo ? 8 : 1;
    ScratchSettingsDir settings;
    if (settings.path().empty()) {
        err << "billiards-bot: " << settings.error() << "\n";
        return 1;
    }
    QuietLog log(err, showLog);
    if (demo) return Demo(seed, pace, out, err);
    if (loadPairs > 0)
        return RunLoad({.pairs = loadPairs,
                        .seconds = loadSeconds,
                        .processes = loadProcesses,
                        .trials = trials,
                        .server = server,
                        .seed = seed,
                        .gameObjects = gameObjects,
                        .pace = pace},
                       out, err);

    const std::string userId =
        id.empty() ? "bot-" + std::to_string(getpid()) + "-" + std::to_string(seed) : id;
    std::mutex outMutex;
    // One session per match, signed in again as the same guest. A lone bot may wait long for an
    // opponent: only its own failures end it.
    for (int i = 0; i < matches; ++i) {
        OnlineBotThread player(PlayerOptions(server, userId, *DisciplineFromName(table),
                                             *MatchKindFromName(match), code,
                                             seed + static_cast<std::uint64_t>(i), pace, out, outMutex),
                               1e9);
        if (const auto& r = player.Wait(); !r.error.empty()) {
            err << "billiards-bot: " << userId << ": " << r.error << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace bot
