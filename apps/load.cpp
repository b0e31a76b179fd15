// billiards-load: opens N rooms of two clients through the real sign-in and matchmaking of
// a server, then has each room's striker send small events at a fixed rate and measures how
// long they take to reach the other player, with the server's CPU and memory.
//
// By default it starts its own billiards-server (from the folder of this program) on a free
// port with a fresh SQLite database, and stops it at the end.

#include "engine/core/CommandLine.h"
#include "game/online/MyEventCode.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/U_GameType.h"
#include "game/online/service/ServiceClient.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace svc;
using Clock = std::chrono::steady_clock;

namespace {

// Runs a whole load test from main. Unless --server names an address, it forks a server and reads
// the address from that server's output. It then takes the clients through three waits (lobby,
// room creation, second join), sends timed events and prints delivery and CPU figures. Room r owns
// entries 2r (the striker) and 2r + 1 (the receiver) of one player vector. LoadPlayer's callbacks
// note what happened, and the main loop moves on by calling Service and testing those counts. A
// failed stage sets an exit code that skips the later ones.
struct Options {
    int rooms = 100;
    double seconds = 10;
    double rate = 60;   // events per second per striker
    int threads = 0;    // network threads of this process; 0: half the cores, 2 to 8
    std::string server; // an address to use instead of starting a server
    std::string serverBinary;
};

const char* kAbout =
    "billiards-load: opens rooms of two clients through the sign-in and matchmaking of a server,\n"
    "has each room's striker send small events at a fixed rate and measures how long they take to\n"
    "reach the other player, with the server's CPU and memory. By default it starts its own\n"
    "billiards-server (from the folder of this program) on a free port with a fresh database.";

// A number above zero (and finite: nan and inf are refused before this runs).
CLI::Validator AboveZero() {
    // An empty result tells CLI11 that the value is accepted; other text is the error to show.
    // stod throws on text that is no number, so this check has to follow one that refuses such
    // text.
    return CLI::Validator(
        [](std::string& text) {
            return std::stod(text) > 0 ? std::string() : "\"" + text + "\" is not above 0";
        },
        "");
}

// StartServer fills this in and StopServer takes it down. With --server the defaults stay, and
// main reads a pid of -1 as "no process to measure". drain has to be joined before this object
// goes, because destroying a joinable std::thread terminates the program.
struct ChildServer {
    pid_t pid = -1;
    std::string address;
    std::string dataDir;
    std::thread drain;
};

// Starts billiards-server on a free port and waits for its "listening on" line.
bool StartServer(const Options& o, ChildServer& child) {
    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/billiards-load.XXXXXX";
    if (!mkdtemp(dir)) return false;
    child.dataDir = dir;
    int out[2];
    if (pipe(out) != 0) return false;
    // Each client holds two connections for a moment while it moves from the master to the game server.
    std::string connections = std::to_string(o.rooms * 4 + 16);
    // Every client is a new account and every pair opens a room, all from 127.0.0.1 within a
    // few seconds: far past the creation limits one address gets in production.
    std::string accounts = std::to_string(o.rooms * 2 + 16);
    // With the default 100 rooms the three limits come to 416 connections, 216 accounts and 116
    // rooms.
    std::string rooms = std::to_string(o.rooms + 16);
    child.pid = fork();
    if (child.pid == 0) {
        // Only standard output goes into the pipe. Standard error stays shared with this program,
        // so the perror below still reaches the user.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS", connections.c_str(), 1);
        setenv("BILLIARDS_REQUESTS_PER_SECOND", "2000", 1);
        setenv("BILLIARDS_NEW_ACCOUNT_BURST", accounts.c_str(), 1);
        setenv("BILLIARDS_ROOM_BURST_PER_ADDRESS", rooms.c_str(), 1);
        // Port 0 lets the system pick a free port, which is why the address has to be read back
        // from the output. execl returns only when it fails.
        execl(o.serverBinary.c_str(), o.serverBinary.c_str(), "--port", "0", "--data-dir", dir, nullptr);
        std::perror("billiards-load: cannot start billiards-server");
        // _exit, not exit: the child holds copies of the parent's stdio buffers and exit handlers,
        // which must not run twice. Its end also closes the pipe, so the parent's read loop stops
        // with no address.
        _exit(127);
    }
    // While the parent held its own copy of the write end, fgets would never see end of file, and
    // a server that died early would leave the loop below waiting for good.
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[4096];
    while (std::fgets(line, sizeof line, in)) {
        const char* at = std::strstr(line, "listening on ");
        if (at) {
            child.address = at + std::strlen("listening on ");
            while (!child.address.empty() && (child.address.back() == '\n' || child.address.back() == '\r'))
                child.address.pop_back();
            break;
        }
    }
    if (child.address.empty()) return false;
    // Keep reading its log so that it never blocks on a full pipe.
    child.drain = std::thread([in] {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, in)) {
        }
        std::fclose(in);
    });
    return true;
}

void StopServer(ChildServer& child) {
    // The test matters beyond tidiness: kill with a pid of -1 signals every process this user may
    // signal.
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        int status = 0;
        // Waiting comes before the join and the removal: the drain thread ends when the server's
        // side of the pipe closes, and the folder should not go while the server may still write
        // to it.
        waitpid(child.pid, &status, 0);
    }
    if (child.drain.joinable()) child.drain.join();
    std::error_code ec;
    if (!child.dataDir.empty()) std::filesystem::remove_all(child.dataDir, ec);
}

struct ProcessUsage {
    double cpuSeconds = 0;
    long rssKb = 0, peakKb = 0;
};

// Reads Linux's /proc twice: stat for the CPU time used since the process began, status for its
// memory. Whatever cannot be read stays 0. Callers subtract two readings to get the CPU time of an
// interval.
ProcessUsage ReadUsage(pid_t pid) {
    ProcessUsage u;
    std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    if (FILE* f = std::fopen(stat.c_str(), "r")) {
        char buf[2048];
        if (std::fgets(buf, sizeof buf, f)) {
            // Fields after the command name (which may hold spaces) start past the last ')'.
            const char* p = std::strrchr(buf, ')');
            unsigned long utime = 0, stime = 0;
            // p + 2 skips the ')' and the space after it. Starred fields are read but not stored,
            // so success is 2, for utime and stime. Both are in clock ticks: 250 ticks at 100 per
            // second give 2.5 s.
            if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                                 &stime) == 2)
                u.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
        std::fclose(f);
    }
    std::string status = "/proc/" + std::to_string(pid) + "/status";
    if (FILE* f = std::fopen(status.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) {
            // Both patterns are tried on each line. sscanf leaves its target alone when the label
            // does not match, so a value once found survives the lines after it.
            std::sscanf(buf, "VmRSS: %ld kB", &u.rssKb);
            std::sscanf(buf, "VmHWM: %ld kB", &u.peakKb);
        }
        std::fclose(f);
    }
    return u;
}

// One client together with the notes its callbacks leave. The object is its own listener, so it
// must keep its address; the vector therefore holds unique_ptrs, which may move while the players
// stay put.
struct LoadPlayer : ServiceListener {
    ServiceClient client;
    int lobby = 0, joined = 0, failed = 0, disconnected = 0;
    std::string cause;
    void OnJoinedLobby() override { ++lobby; }
    void OnJoinedRoom() override { ++joined; }
    void OnJoinRandomFailed(std::int32_t, const std::string&) override { ++failed; }
    void OnCreateRoomFailed(std::int32_t, const std::string&) override { ++failed; }
    void OnJoinRoomFailed(std::int32_t, const std::string&) override { ++failed; }
    void OnDisconnected(const std::string& c) override {
        ++disconnected;
        cause = c;
    }
};

// Services all players, then tests done, until it holds or the time is up. done runs once per
// round and may act as well as test: the room creation stage sends its requests from there. False
// means the time ran out.
bool PumpUntil(std::vector<std::unique_ptr<LoadPlayer>>& players, const std::function<bool()>& done,
               double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        for (auto& p : players)
            p->client.Service();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// Takes the element at rank floor(q * (n - 1)), without interpolation: for 1000 values p99 is
// index 989 of the sorted order. nth_element puts just that one in place and reorders v, so
// callers pass a copy if order matters.
double Percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    std::size_t k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app(kAbout, "billiards-load");
    app.add_option("--rooms", o.rooms, "rooms of two clients, 1..20000")
        ->check(eng::WholeNumber(1, 20000))
        ->capture_default_str();
    app.add_option("--seconds", o.seconds, "how long each striker sends")
        ->check(eng::FiniteNumber())
        ->check(AboveZero())
        ->capture_default_str();
    app.add_option("--rate", o.rate, "events per second per striker, above 0 and at most 1000")
        ->check(eng::Between(0, 1000))
        ->check(AboveZero())
        ->capture_default_str();
    app.add_option("--threads", o.threads, "network threads of the load program (0: half the cores, 2 to 8)")
        ->check(eng::WholeNumber(0, 1024))
        ->capture_default_str();
    app.add_option(
        "--server", o.server,
        "ws://host:port/ of a running server to use (no CPU or memory figures) instead of starting one; "
        "raise its per-address limits as for the server this program starts");
    if (const std::optional<int> status = eng::ParseCommandLine(app, argc, argv, std::cout, std::cerr))
        return *status;
    o.serverBinary = (std::filesystem::path(argv[0]).parent_path() / "billiards-server").string();

    ChildServer child;
    std::string address = o.server;
    if (address.empty()) {
        if (!StartServer(o, child)) {
            std::fprintf(stderr, "billiards-load: could not start %s\n", o.serverBinary.c_str());
            StopServer(child);
            return 1;
        }
        address = child.address;
    }
    std::printf("server %s (pid %d), %d rooms, %.0f events/s per striker for %.0f s\n", address.c_str(),
                static_cast<int>(child.pid), o.rooms, o.rate, o.seconds);
    std::fflush(stdout);
    // Too few client threads and the clients, not the server, set the latency at 1000 rooms.
    if (o.threads == 0)
        o.threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 8);
    SetNetworkThreads(o.threads);
    std::printf("load program: %d network threads\n", o.threads);

    J_LoginInfo login;
    login.VersionCode = 1 << 30;
    login.ClientVersion = "load";
    std::vector<std::unique_ptr<LoadPlayer>> players;
    for (int i = 0; i < 2 * o.rooms; ++i) {
        auto p = std::make_unique<LoadPlayer>();
        // The process id keeps the user names of two runs against one server apart, and the index
        // keeps the clients of one run apart.
        p->client.Auth.UserId = "load-" + std::to_string(getpid()) + "-" + std::to_string(i);
        p->client.Auth.PostData = login.ToJSON();
        p->client.NickName = p->client.Auth.UserId;
        p->client.AppVersion = "1";
        p->client.AddListener(p.get());
        players.push_back(std::move(p));
    }
    int exitCode = 0;
    // Reports and sets exitCode but does not leave main, since the server still has to be stopped.
    // The later stages test exitCode and fall through to the shared exit. The cause printed is
    // that of the last disconnected client in the list.
    auto fail = [&](const char* what) {
        int bad = 0;
        std::string cause;
        for (auto& p : players)
            if (p->disconnected) {
                ++bad;
                cause = p->cause;
            }
        std::fprintf(stderr, "billiards-load: %s (%d clients disconnected%s%s)\n", what, bad,
                     cause.empty() ? "" : ": ", cause.c_str());
        exitCode = 1;
    };

    auto t0 = Clock::now();
    for (auto& p : players)
        p->client.ConnectToMaster(address);
    if (!PumpUntil(
            players,
            [&] { return std::all_of(players.begin(), players.end(), [](auto& p) { return p->lobby > 0; }); },
            120)) {
        fail("not every client reached the lobby");
    }
    auto signedIn = Clock::now();

    // Each pair looks for its own match key: the first of the pair finds nothing and
    // creates the room, the second finds it through the same random join.
    auto key = [](int room) {
        // Both players of a room must build the same text, and two rooms different ones, so the
        // room number is all that varies.
        U_GameType t;
        t.SetPrivate(1, "load-" + std::to_string(room), 10);
        return t.ToJSON();
    };
    for (int r = 0; exitCode == 0 && r < o.rooms; ++r)
        players[2 * r]->client.OpJoinRandomRoom(Table{{"C0", Value(key(r))}}, 2, proto::MatchMode::FillRoom,
                                                "Ranking2");
    if (exitCode == 0 &&
        !PumpUntil(
            players,
            [&] {
                for (int r = 0; r < o.rooms; ++r) {
                    LoadPlayer& a = *players[2 * r];
                    // failed is used as a small state here. 1 means the random join found no room;
                    // setting it to 2 below keeps the next round from asking again. If the
                    // creation fails too it becomes 3, nothing is retried and the stage runs into
                    // its time limit.
                    if (a.failed == 1 && a.client.InLobby() && a.joined == 0) {
                        RoomOptions ro;
                        ro.CustomRoomProperties.Set("C0", Value(key(r)));
                        ro.CustomRoomPropertiesForLobby = {"C0"};
                        a.client.OpCreateRoom("", ro, "Ranking2");
                        a.failed = 2;
                    }
                }
                // The counter i walks along with all_of. Odd entries, the second players, pass
                // untested because they have not been told to join yet.
                return std::all_of(players.begin(), players.end(),
                                   [&, i = 0](auto& p) mutable { return (i++ % 2) || p->joined; });
            },
            120))
        fail("not every room was created");
    // The second players start only after all rooms exist. Asked earlier, one could find nothing
    // and fail, and no code here would create a room for it.
    for (int r = 0; exitCode == 0 && r < o.rooms; ++r)
        players[2 * r + 1]->client.OpJoinRandomRoom(Table{{"C0", Value(key(r))}}, 2,
                                                    proto::MatchMode::FillRoom, "Ranking2");
    if (exitCode == 0 && !PumpUntil(
                             players,
                             [&] {
                                 return std::all_of(players.begin(), players.end(),
                                                    [](auto& p) { return p->joined > 0; });
                             },
                             120))
        fail("not every second player found its room");
    // Being in some room is not enough: with pairs mixed up, events would still arrive and the
    // totals could still match, so the names are compared.
    for (int r = 0; exitCode == 0 && r < o.rooms; ++r)
        if (players[2 * r]->client.CurrentRoom()->Name != players[2 * r + 1]->client.CurrentRoom()->Name) {
            fail("a pair ended in different rooms");
            break;
        }
    auto matched = Clock::now();
    // Shared exit of the failed stages. It stops the server and joins the drain thread before
    // child is destroyed.
    if (exitCode != 0) {
        StopServer(child);
        return exitCode;
    }
    std::printf("signed in %d clients in %.2f s, matched %d rooms in %.2f s\n", 2 * o.rooms,
                std::chrono::duration<double>(signedIn - t0).count(), o.rooms,
                std::chrono::duration<double>(matched - signedIn).count());

    // The receivers time each event against the send time it carries.
    std::vector<double> latencies;
    // Room for the expected number of events plus a tenth, to avoid growing the vector while
    // measuring: 100 rooms at 60 per second for 10 s reserve about 66000.
    latencies.reserve(static_cast<std::size_t>(o.rooms * o.rate * o.seconds * 1.1));
    long received = 0;
    for (int r = 0; r < o.rooms; ++r)
        players[2 * r + 1]->client.AddEventCallback([&](std::uint8_t code, const Value& content, int) {
            if (code != ToByte(MyEventCode::CUE)) return;
            // An event without a 64-bit send time under key 2 is ignored and not counted as
            // received.
            const Dict* d = content.As<Dict>();
            const std::int64_t* sent = d && d->Find(2) ? d->Find(2)->As<std::int64_t>() : nullptr;
            if (!sent) return;
            // Sender and receiver live in this process and read the same steady clock, so the
            // difference needs no clock matching. Nanoseconds divided by 1e6 are milliseconds.
            auto now =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
            latencies.push_back(static_cast<double>(now - *sent) / 1e6);
            ++received;
        });

    ProcessUsage before = child.pid > 0 ? ReadUsage(child.pid) : ProcessUsage{};
    ProcessUsage selfBefore = ReadUsage(getpid());
    auto start = Clock::now();
    auto period = std::chrono::duration<double>(1.0 / o.rate);
    std::vector<Clock::time_point> next(static_cast<std::size_t>(o.rooms));
    // At 60 events per second the period is about 16.7 ms, so of 100 rooms number 50 starts about
    // 8.3 ms after number 0 and the server gets no burst of all rooms at once.
    for (int r = 0; r < o.rooms; ++r) // spread the strikers over one period
        next[static_cast<std::size_t>(r)] =
            start + std::chrono::duration_cast<Clock::duration>(period * (static_cast<double>(r) / o.rooms));
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    long sent = 0;
    while (Clock::now() < end) {
        auto now = Clock::now();
        for (int r = 0; r < o.rooms; ++r) {
            auto& due = next[static_cast<std::size_t>(r)];
            if (now < due) continue;
            // Adds to the due time and not to now, so a late pass does not lower the average rate.
            // A striker that is behind sends one event per pass until it has caught up.
            due += std::chrono::duration_cast<Clock::duration>(period);
            // A CUE event as a striker sends while aiming: angle, power, and our send time.
            std::int64_t stamp =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
            Dict content{{0, Value(45.0f)}, {1, Value(0.5f)}, {2, Value(stamp)}};
            // Only events the client accepted count as sent; the received share and the exit
            // status are measured against this number.
            if (players[2 * r]->client.OpRaiseEvent(ToByte(MyEventCode::CUE), Value(content),
                                                    proto::Receivers::Others, true))
                ++sent;
        }
        for (auto& p : players)
            p->client.Service();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    auto sendEnd = Clock::now();
    // Read before the wait for the last events, so that the CPU time covers the same interval as
    // wall.
    ProcessUsage after = child.pid > 0 ? ReadUsage(child.pid) : ProcessUsage{};
    ProcessUsage selfAfter = ReadUsage(getpid());
    // Let the last events arrive.
    PumpUntil(
        players, [&] { return received >= sent; }, 5);
    double wall = std::chrono::duration<double>(sendEnd - start).count();

    // Percentile reorders what it is given, so it works on a copy.
    std::vector<double> copy = latencies;
    double p50 = Percentile(copy, 0.50), p99 = Percentile(copy, 0.99);
    double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    std::printf("events sent %ld, received %ld (%.1f%%)\n", sent, received,
                sent ? 100.0 * received / sent : 0.0);
    std::printf("delivery latency ms: p50 %.3f  p99 %.3f  max %.3f\n", p50, p99, worst);
    if (child.pid > 0)
        std::printf("server: CPU %.1f%% of one core over %.1f s, RSS %.1f MB (peak %.1f MB)\n",
                    100.0 * (after.cpuSeconds - before.cpuSeconds) / wall, wall, after.rssKb / 1024.0,
                    after.peakKb / 1024.0);
    std::printf("load program: CPU %.1f%% of one core (its own clients, for comparison)\n",
                100.0 * (selfAfter.cpuSeconds - selfBefore.cpuSeconds) / wall);
    // The clients leave before the server is stopped. The wait is limited to 5 s and its result is
    // ignored, as the figures are already printed.
    for (auto& p : players)
        p->client.Disconnect();
    PumpUntil(
        players,
        [&] {
            return std::all_of(players.begin(), players.end(), [](auto& p) { return p->disconnected > 0; });
        },
        5);
    StopServer(child);
    // One missing event is enough for exit status 1.
    return received == sent ? 0 : 1;
}
