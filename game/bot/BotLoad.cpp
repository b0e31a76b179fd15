#include "game/bot/BotLoad.h"

#include "game/bot/BotClient.h"
#include "game/bot/LocalServer.h"
#include "game/bot/OnlineBot.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace bot {
namespace {

using Clock = std::chrono::steady_clock;

// Pair i plays discipline i mod 3 in a ranking room type of its own, so that its two bots meet
// each other whatever the other pairs do.
// When each of `count` pairs starts: spread over the first ten seconds from now.
std::vector<Clock::time_point> StartTimes(int count) {
    const auto start = Clock::now();
    std::vector<Clock::time_point> due(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        due[static_cast<size_t>(i)] = start + std::chrono::milliseconds(10000L * i / std::max(1, count));
    return due;
}

Discipline PairDiscipline(int i) {
    return static_cast<Discipline>(i % 3);
}
int PairType(int i) {
    return (i % 3) * 100 + i / 3;
}
// A side's guest id (one per process, pair, generation of the pair and side) and chooser seed.
std::string PairBotId(int index, int generation, int side) {
    return "load" + std::to_string(getpid()) + "-" + std::to_string(index) + "-" +
           std::to_string(generation) + (side ? "b" : "a");
}
std::uint64_t PairBotSeed(std::uint64_t seed, int index, int side) {
    return seed * 1000003 + static_cast<std::uint64_t>(index) * 101 + static_cast<std::uint64_t>(side);
}

std::string LoadServerConfig(int pairs) {
    std::string types;
    for (int i = 0; i < pairs; ++i)
        types +=
            std::string(i ? "," : "") + "{\"Type\":" + std::to_string(PairType(i)) +
            ",\"Prize\":180,\"Chalk\":0,\"Chip\":100,\"WinningPoints\":10,\"WinPoint\":1,\"MaxShotTime\":30}";
    const std::string many = std::to_string(4 * pairs + 100);
    return "{\"bind\":\"127.0.0.1\",\"max_connections_per_address\":" + many +
           ",\"new_accounts_per_minute\":0,\"new_account_burst\":" + many +
           ",\"rooms_per_minute_per_address\":0,\"room_burst_per_address\":" + many + ",\"game_types\":[" +
           types + "]}";
}

// What one worker saw, as one line of numbers on its pipe.
struct Figures {
    long matches = 0, turns = 0, checked = 0, desyncs = 0, mismatches = 0, failures = 0, bots = 0;
    std::array<long, 3> shots{}, shotBytes{}, snaps{}, snapBytes{}, differed{}, keyframes{}, keyframeBytes{};
    double cpu = 0;
    long rssKiB = 0;

    std::string Line() const {
        std::ostringstream o;
        o << matches << ' ' << turns << ' ' << checked << ' ' << desyncs << ' ' << mismatches << ' '
          << failures << ' ' << bots << ' ' << cpu << ' ' << rssKiB;
        for (int d = 0; d < 3; ++d)
            o << ' ' << shots[d] << ' ' << shotBytes[d] << ' ' << snaps[d] << ' ' << snapBytes[d] << ' '
              << differed[d] << ' ' << keyframes[d] << ' ' << keyframeBytes[d];
        return o.str();
    }
    bool Read(const std::string& line) {
        std::istringstream in(line);
        in >> matches >> turns >> checked >> desyncs >> mismatches >> failures >> bots >> cpu >> rssKiB;
        for (int d = 0; d < 3; ++d)
            in >> shots[d] >> shotBytes[d] >> snaps[d] >> snapBytes[d] >> differed[d] >> keyframes[d] >>
                keyframeBytes[d];
        return !in.fail();
    }
    void Add(const Figures& f) {
        matches += f.matches;
        turns += f.turns;
        checked += f.checked;
        desyncs += f.desyncs;
        mismatches += f.mismatches;
        failures += f.failures;
        bots += f.bots;
        cpu += f.cpu;
        rssKiB += f.rssKiB;
        for (int d = 0; d < 3; ++d) {
            shots[d] += f.shots[d];
            shotBytes[d] += f.shotBytes[d];
            snaps[d] += f.snaps[d];
            snapBytes[d] += f.snapBytes[d];
            differed[d] += f.differed[d];
            keyframes[d] += f.keyframes[d];
            keyframeBytes[d] += f.keyframeBytes[d];
        }
    }
};

struct Pair {
    int index = 0, generation = 0;
    std::unique_ptr<BotClient> a, b;
    bool bStarted = false;
};

// One worker: its pairs play until the window ends; the matches still running then are left.
Figures Work(const std::string& address, int first, int count, const LoadOptions& o, Clock::time_point end,
             int worker) {
    Figures f;
    f.bots = 2L * count;
    std::vector<Pair> pairs(static_cast<size_t>(count));
    const auto fresh = [&](Pair& p) {
        const Discipline d = PairDiscipline(p.index);
        for (int side = 0; side < 2; ++side) {
            BotClient::Options bo;
            bo.server = address;
            bo.userId = PairBotId(p.index, p.generation, side);
            bo.discipline = d;
            bo.kind = MatchKind::Ranking;
            bo.rankingType = PairType(p.index);
            bo.seed = PairBotSeed(o.seed, p.index, side);
            bo.trials = o.trials;
            bo.thinkSeconds = 0.5;
            bo.readySeconds = 1;
            bo.resultDelaySeconds = 1.2;
            bo.printTurns = false;
            (side ? p.b : p.a) = std::make_unique<BotClient>(bo);
        }
        p.bStarted = false;
        ++p.generation;
        p.a->Start();
    };
    const auto account = [&](Pair& p, bool finished) {
        const int d = static_cast<int>(PairDiscipline(p.index));
        for (BotClient* bc : {p.a.get(), p.b.get()}) {
            f.checked += bc->SnapsChecked();
            f.desyncs += bc->Desyncs();
            f.differed[d] += bc->Desyncs();
            f.shots[d] += bc->ShotsSent();
            f.shotBytes[d] += static_cast<long>(bc->ShotBytes());
            f.snaps[d] += bc->SnapsSent();
            f.snapBytes[d] += static_cast<long>(bc->SnapBytes());
        }
        f.turns += static_cast<long>(p.a->TurnNexts().size());
        if (finished) {
            ++f.matches;
            const bool same = p.a->TurnNexts() == p.b->TurnNexts() && p.a->Result() && p.b->Result() &&
                              p.a->Result()->ToJSON() == p.b->Result()->ToJSON();
            f.mismatches += !same;
        }
    };
    for (int i = 0; i < count; ++i)
        pairs[static_cast<size_t>(i)].index = first + i;
    const std::vector<Clock::time_point> due = StartTimes(count);
    std::string firstFailure;
    auto reported = Clock::now();
    while (Clock::now() < end) {
        const auto now = Clock::now();
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            if (!p.a) {
                if (now >= due[i]) fresh(p);
                continue;
            }
            p.a->Step();
            if (p.bStarted) p.b->Step();
            if (!p.bStarted && p.a->InRoom()) {
                p.b->Start();
                p.bStarted = true;
            }
            if (p.a->Failed() || p.b->Failed()) {
                ++f.failures;
                if (firstFailure.empty())
                    firstFailure = p.a->Failed() ? p.a->UserId() + ": " + p.a->Error()
                                                 : p.b->UserId() + ": " + p.b->Error();
                account(p, false);
                fresh(p);
            } else if (p.a->Done() && p.b->Done()) {
                account(p, true);
                fresh(p);
            }
        }
        if (worker == 0 && now - reported > std::chrono::seconds(10)) {
            reported = now;
            std::cerr << "billiards-bot: worker 0: " << f.matches << " matches, " << f.turns
                      << " turns so far" << (firstFailure.empty() ? "" : "; first failure: " + firstFailure)
                      << std::endl;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (Pair& p : pairs)
        if (p.a) account(p, false);
    if (!firstFailure.empty())
        std::cerr << "billiards-bot: worker " << worker << ": " << firstFailure << std::endl;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    f.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    f.rssKiB = ProcessResidentKiB(getpid());
    return f;
}

// The same through the game's own objects: each pair's two OnlineBots on threads of their own.
Figures WorkWithGameObjects(const std::string& address, int first, int count, const LoadOptions& o,
                            Clock::time_point end, int worker) {
    Figures f;
    f.bots = 2L * count;
    struct GamePair {
        int index = 0, generation = 0;
        std::unique_ptr<OnlineBotThread> a, b;
        OnlineBot::Options bOptions;
    };
    std::vector<GamePair> pairs(static_cast<size_t>(count));
    const auto fresh = [&](GamePair& p) {
        const Discipline d = PairDiscipline(p.index);
        const double left = std::chrono::duration<double>(end - Clock::now()).count();
        std::array<OnlineBot::Options, 2> sides;
        for (int side = 0; side < 2; ++side) {
            OnlineBot::Options& bo = sides[static_cast<size_t>(side)];
            bo.server = address;
            bo.userId = PairBotId(p.index, p.generation, side);
            bo.discipline = d;
            bo.kind = MatchKind::Ranking;
            bo.rankingType = PairType(p.index);
            bo.seed = PairBotSeed(o.seed, p.index, side);
            bo.trials = o.trials;
            bo.pace = o.pace;
            bo.printTurns = false;
        }
        p.b.reset();
        p.a = std::make_unique<OnlineBotThread>(sides[0], std::max(1.0, left));
        p.bOptions = sides[1];
        ++p.generation;
    };
    std::string firstFailure;
    const auto account = [&](GamePair& p, bool finished) {
        const int d = static_cast<int>(PairDiscipline(p.index));
        const OnlineBotThread::Record& a = p.a->Wait();
        const OnlineBotThread::Record* b = p.b ? &p.b->Wait() : nullptr;
        for (const OnlineBotThread::Record* r : {&a, b}) {
            if (!r) continue;
            f.shots[d] += r->sent.shots;
            f.shotBytes[d] += static_cast<long>(r->sent.shot);
            f.snaps[d] += r->sent.snaps;
            f.snapBytes[d] += static_cast<long>(r->sent.snap);
            f.keyframes[d] += r->sent.collisions;
            f.keyframeBytes[d] += static_cast<long>(r->sent.collision);
            if (!r->error.empty() && r->error != "stopped" && r->error != "no result in time") {
                ++f.failures;
                if (firstFailure.empty()) firstFailure = r->id + ": " + r->error;
            }
        }
        f.turns += static_cast<long>(a.nexts.size());
        if (b) {
            const TableCheck c = CompareTables(a.turns, b->turns);
            f.checked += c.checked;
            f.desyncs += static_cast<long>(c.differed.size());
            f.differed[d] += static_cast<long>(c.differed.size());
        }
        if (finished && b) {
            ++f.matches;
            const bool same =
                a.nexts == b->nexts && a.result && b->result && a.result->ToJSON() == b->result->ToJSON();
            f.mismatches += !same;
        }
    };
    for (int i = 0; i < count; ++i)
        pairs[static_cast<size_t>(i)].index = first + i;
    const std::vector<Clock::time_point> due = StartTimes(count);
    auto reported = Clock::now();
    while (Clock::now() < end) {
        const auto now = Clock::now();
        for (size_t i = 0; i < pairs.size(); ++i) {
            GamePair& p = pairs[i];
            if (!p.a) {
                if (now >= due[i]) fresh(p);
                continue;
            }
            if (!p.b && (p.a->InRoom() || p.a->Over())) {
                p.b = std::make_unique<OnlineBotThread>(
                    p.bOptions, std::max(1.0, std::chrono::duration<double>(end - now).count()));
            }
            if (p.a->Over() && (!p.b || p.b->Over())) {
                const bool finished = p.b && p.a->Wait().error.empty() && p.b->Wait().error.empty();
                account(p, finished);
                fresh(p);
            } else if (p.b && (p.a->Over() || p.b->Over())) {
                // One side is over: the other follows (its result, or the opponent gone).
                if ((p.a->Over() && !p.a->Wait().error.empty()) ||
                    (p.b->Over() && !p.b->Wait().error.empty())) {
                    p.a->Stop();
                    p.b->Stop();
                }
            }
        }
        if (worker == 0 && now - reported > std::chrono::seconds(10)) {
            reported = now;
            std::cerr << "billiards-bot: worker 0: " << f.matches << " matches, " << f.turns
                      << " turns so far" << (firstFailure.empty() ? "" : "; first failure: " + firstFailure)
                      << std::endl;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (GamePair& p : pairs) {
        if (!p.a) continue;
        p.a->Stop();
        if (p.b) p.b->Stop();
        account(p, false);
    }
    if (!firstFailure.empty())
        std::cerr << "billiards-bot: worker " << worker << ": " << firstFailure << std::endl;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    f.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    f.rssKiB = ProcessResidentKiB(getpid());
    return f;
}

} // namespace

int RunLoad(const LoadOptions& o, std::ostream& out, std::ostream& err) {
    std::unique_ptr<LocalServer> server;
    std::string address = o.server;
    if (address.empty()) {
        server = std::make_unique<LocalServer>(LoadServerConfig(o.pairs));
        if (server->address().empty()) {
            err << "billiards-bot: the load's server could not start: " << server->error() << "\n";
            return 1;
        }
        address = server->address();
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    int processes = o.processes > 0 ? o.processes : std::max(1, std::min(cores, (o.pairs + 49) / 50));
    processes = std::min(processes, o.pairs);
    out << "billiards-bot --load: " << o.pairs << " pairs (" << 2 * o.pairs << " bots"
        << (o.gameObjects ? " through the game's objects at pace " + std::to_string(o.pace) : std::string())
        << ") in " << processes << " processes for " << o.seconds << " s against " << address
        << (server ? " (pid " + std::to_string(server->pid()) + ")" : std::string()) << std::endl;
    const double serverCpu0 = server ? server->CpuSeconds() : 0;
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    struct Child {
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    int first = 0;
    for (int w = 0; w < processes; ++w) {
        const int count = o.pairs / processes + (w < o.pairs % processes ? 1 : 0);
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const Figures f = o.gameObjects ? WorkWithGameObjects(address, first, count, o, end, w)
                                            : Work(address, first, count, o, end, w);
            const std::string line = f.Line() + "\n";
            [[maybe_unused]] const ssize_t n = write(fds[1], line.data(), line.size());
            _exit(0);
        }
        close(fds[1]);
        children.push_back({pid, fds[0]});
        first += count;
    }
    long serverPeakKiB = 0;
    while (Clock::now() < end) {
        if (server) {
            serverPeakKiB = std::max(serverPeakKiB, server->ResidentKiB());
            if (!server->Alive()) {
                err << "billiards-bot: the server stopped during the load\n";
                for (const Child& c : children)
                    kill(c.pid, SIGTERM);
                return 1;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const double serverCpu = server ? server->CpuSeconds() - serverCpu0 : 0;
    Figures all;
    int missing = 0;
    for (const Child& c : children) {
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = read(c.fd, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<size_t>(n));
        close(c.fd);
        waitpid(c.pid, nullptr, 0);
        Figures f;
        if (f.Read(text))
            all.Add(f);
        else
            ++missing;
    }
    char line[512];
    out << "matches finished " << all.matches << ", turns " << all.turns << " ("
        << static_cast<double>(all.turns) / o.seconds << " per second)\n";
    out << "tables that differed before the final positions: " << all.desyncs << " of " << all.checked
        << " checked; matches whose two devices held other scores or turns: " << all.mismatches
        << "; bots that failed: " << all.failures << "\n";
    if (server) {
        std::snprintf(line, sizeof line, "server: %.1f s CPU (%.1f%% of one core), peak resident %.1f MiB\n",
                      serverCpu, 100 * serverCpu / o.seconds, static_cast<double>(serverPeakKiB) / 1024);
        out << line;
    }
    if (all.bots > 0) {
        std::snprintf(line, sizeof line,
                      "clients: %.3f s CPU per bot (%.2f%% of one core), %.0f KiB resident per bot\n",
                      all.cpu / static_cast<double>(all.bots),
                      100 * all.cpu / static_cast<double>(all.bots) / o.seconds,
                      static_cast<double>(all.rssKiB) / static_cast<double>(all.bots));
        out << line;
    }
    for (int d = 0; d < 3; ++d) {
        if (all.shots[d] == 0) continue;
        const double shots = static_cast<double>(all.shots[d]);
        std::snprintf(
            line, sizeof line,
            "%s: %ld strokes (%ld tables differed), SHOT %.1f bytes each, LAST_BALL_POSITION %.1f "
            "bytes each, COLLISION keyframes %.1f per stroke, %.1f bytes per stroke\n",
            DisciplineName(static_cast<Discipline>(d)), all.shots[d], all.differed[d],
            static_cast<double>(all.shotBytes[d]) / shots,
            all.snaps[d] ? static_cast<double>(all.snapBytes[d]) / static_cast<double>(all.snaps[d]) : 0.0,
            static_cast<double>(all.keyframes[d]) / shots, static_cast<double>(all.keyframeBytes[d]) / shots);
        out << line;
    }
    out.flush();
    if (missing > 0) {
        err << "billiards-bot: " << missing << " workers reported nothing\n";
        return 1;
    }
    return all.desyncs == 0 && all.mismatches == 0 ? 0 : 1;
}

} // namespace bot
