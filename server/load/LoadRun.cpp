#include "server/load/LoadRun.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/J_MatchStart.h"
#include "game/online/records/J_TurnNext.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/records/U_GameType.h"
#include "game/online/service/ServiceClient.h"
#include "game/rules/CUSHION.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace svc;
using Clock = std::chrono::steady_clock;

namespace srv::load {

namespace {

// A run whose clients make no progress for this long has stalled.
constexpr auto kStallLimit = std::chrono::seconds(30);

volatile std::sig_atomic_t g_Signal = 0;
void OnSignal(int sig) {
    g_Signal = sig;
}

void CatchSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// One TCP connection to the address, so that a run against nothing fails at once with the
// system's reason instead of after every client's own attempt. Empty when it connects.
std::string Reachable(const ServerAddress& a) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &found); rc != 0)
        return "cannot resolve " + a.host + ": " + gai_strerror(rc);
    std::string why = "no address for " + a.host;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        int rc = connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = poll(&p, 1, 3000);
            if (rc == 0) {
                why = "no answer from " + a.host + ":" + a.port + " within 3 s";
                close(fd);
                continue;
            }
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            errno = err;
            rc = err == 0 ? 0 : -1;
        }
        close(fd);
        if (rc == 0) {
            freeaddrinfo(found);
            return {};
        }
        why = "cannot connect to " + a.host + ":" + a.port + ": " + std::strerror(errno);
    }
    freeaddrinfo(found);
    return why;
}

std::string ExitText(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was killed by signal ") + strsignal(WTERMSIG(status));
    return "ended";
}

// The server this program starts, stopped and its folder removed when this goes away.
struct ChildServer {
    pid_t pid = -1;
    bool exited = false;
    int status = 0;
    std::string address;
    std::string dataDir;
    int out = -1; // its standard output (the log), drained once the clients are forked
    std::thread drain;

    ~ChildServer() { Stop(); }

    // Whether it still runs; `status` is set once it ended.
    bool Alive() {
        if (pid <= 0 || exited) return false;
        if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
        return !exited;
    }
    void Drain() {
        if (out < 0) return;
        int fd = out;
        out = -1;
        // Keep reading its log so that it never blocks on a full pipe.
        drain = std::thread([fd] {
            char buf[65536];
            while (read(fd, buf, sizeof buf) > 0) {
            }
            close(fd);
        });
    }
    void Stop() {
        if (Alive()) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            exited = true;
        }
        if (out >= 0) close(out), out = -1;
        if (drain.joinable()) drain.join();
        std::error_code ec;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
        dataDir.clear();
    }
};

// Starts billiards-server on a free port and waits for its "listening on" line; the reason
// when it does not come.
std::string StartServer(const LoadOptions& o, ChildServer& child) {
    char dir[] = "/tmp/billiards-load.XXXXXX";
    if (!mkdtemp(dir)) return std::string("cannot make a temporary folder: ") + std::strerror(errno);
    child.dataDir = dir;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
    // Each client holds two connections for a moment while it moves from the master to the game server.
    std::string connections = std::to_string(o.rooms * 4 + 16);
    // Every client is a new account and every pair opens a room, all from 127.0.0.1 within a
    // few seconds: far past the creation limits one address gets in production.
    std::string accounts = std::to_string(o.rooms * 2 + 16);
    std::string rooms = std::to_string(o.rooms + 16);
    pid_t parent = getpid();
    child.pid = fork();
    if (child.pid < 0) return std::string("cannot fork: ") + std::strerror(errno);
    if (child.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // no server left behind if this program is killed
        if (!o.serverCpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int cpu : o.serverCpus)
                CPU_SET(cpu, &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0) {
                std::fprintf(stderr, "billiards-load: cannot pin the server to --server-cpus: %s\n",
                             std::strerror(errno));
                _exit(1);
            }
        }
        if (getppid() != parent) _exit(1);
        dup2(out[1], STDOUT_FILENO);
        setenv("BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS", connections.c_str(), 1);
        setenv("BILLIARDS_REQUESTS_PER_SECOND", "2000", 1);
        setenv("BILLIARDS_NEW_ACCOUNT_BURST", accounts.c_str(), 1);
        setenv("BILLIARDS_ROOM_BURST_PER_ADDRESS", rooms.c_str(), 1);
        if (o.matches > 0) {
            // Each table opens a room per match, one match after another for the whole run: at
            // most one per two results.
            int perTable = 60 * static_cast<int>(std::ceil(o.turnsPerSecond)) + 600;
            std::string perMinute = std::to_string(o.matches * perTable);
            std::string perSession = std::to_string(perTable);
            setenv("BILLIARDS_ROOMS_PER_MINUTE_PER_ADDRESS", perMinute.c_str(), 1);
            setenv("BILLIARDS_ROOMS_PER_MINUTE_PER_SESSION", perSession.c_str(), 1);
            setenv("BILLIARDS_ROOM_BURST_PER_SESSION", "16", 1);
        }
        execl(o.serverBinary.c_str(), o.serverBinary.c_str(), "--port", "0", "--data-dir", dir, nullptr);
        std::fprintf(stderr, "billiards-load: cannot run %s: %s\n", o.serverBinary.c_str(),
                     std::strerror(errno));
        _exit(127);
    }
    close(out[1]);
    child.out = out[0];
    std::string text;
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && !g_Signal) {
        pollfd p{child.out, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[4096];
            ssize_t n = read(child.out, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
            std::size_t at = text.find("listening on ");
            std::size_t eol = at == std::string::npos ? at : text.find('\n', at);
            if (eol != std::string::npos) {
                child.address = text.substr(at + 13, eol - at - 13);
                if (!child.address.empty() && child.address.back() == '\r') child.address.pop_back();
                return {};
            }
            // Only what follows the ready line matters; the log before it can be dropped.
            if (text.size() > (1 << 20)) text.erase(0, text.size() - 4096);
        }
        if (!child.Alive()) break;
    }
    if (g_Signal) return "interrupted";
    if (!child.Alive())
        return o.serverBinary + " " + ExitText(child.status) + " before it was ready (its message is above)";
    return o.serverBinary + " did not say it was ready within 30 s";
}

} // namespace

double MatchWarmup(const LoadOptions& o) {
    return o.matches > 0 ? (o.winPoint + 1) / o.turnsPerSecond + 1 : 0;
}

namespace {

struct ProcessUsage {
    double userSeconds = 0, systemSeconds = 0;
    long rssKb = 0, peakKb = 0;
    double Seconds() const { return userSeconds + systemSeconds; }
};

ProcessUsage ReadUsage(pid_t pid) {
    ProcessUsage u;
    std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    if (FILE* f = std::fopen(stat.c_str(), "r")) {
        char buf[2048];
        if (std::fgets(buf, sizeof buf, f)) {
            // Fields after the command name (which may hold spaces) start past the last ')'.
            const char* p = std::strrchr(buf, ')');
            unsigned long utime = 0, stime = 0;
            if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                                 &stime) == 2) {
                double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
                u.userSeconds = static_cast<double>(utime) / tick;
                u.systemSeconds = static_cast<double>(stime) / tick;
            }
        }
        std::fclose(f);
    }
    std::string status = "/proc/" + std::to_string(pid) + "/status";
    if (FILE* f = std::fopen(status.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) {
            std::sscanf(buf, "VmRSS: %ld kB", &u.rssKb);
            std::sscanf(buf, "VmHWM: %ld kB", &u.peakKb);
        }
        std::fclose(f);
    }
    return u;
}

double Percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    std::size_t k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Say(int fd, const std::string& line) {
    std::string l = line + "\n";
    return WriteAll(fd, l.data(), l.size());
}

// ---------------------------------------------------------------------------------------------
// A client process: its share of the rooms, reporting to the coordinator through a pipe in
// lines ("lobby N", "joined N", "ready", "progress SENT RECEIVED", "fail REASON", then
// "result SENT RECEIVED USER_S SYSTEM_S N" followed by N latencies as raw doubles), and taking
// "go START_NS END_NS" (steady-clock times, the same in every process) from it.

struct LoadPlayer : ServiceListener {
    ServiceClient client;
    bool lobby = false;
    bool matchMode = false; // its random joins look for a room that exists: any refusal is a failure
    int joined = 0, randomFailed = 0;
    std::string failure; // why this client cannot go on
    void OnJoinedLobby() override { lobby = true; }
    void OnJoinedRoom() override { ++joined; }
    void OnJoinRandomFailed(std::int32_t code, const std::string& m) override {
        // The first of a pair finds no room and creates it; any other refusal is an error.
        if (++randomFailed > 1 || code != proto::kNoRandomMatchFound || matchMode)
            failure = "random join refused (" + std::to_string(code) + "): " + m;
    }
    void OnCreateRoomFailed(std::int32_t code, const std::string& m) override {
        failure = "room creation refused (" + std::to_string(code) + "): " + m;
    }
    void OnJoinRoomFailed(std::int32_t code, const std::string& m) override {
        failure = "room join refused (" + std::to_string(code) + "): " + m;
    }
    void OnCustomAuthenticationFailed(const std::string& reason) override {
        failure = "sign-in refused: " + reason;
    }
    void OnRequestRefused(std::uint8_t, proto::RefuseReason, const std::string& text) override {
        failure = "request refused: " + text;
    }
    void OnDisconnected(const std::string& cause) override {
        if (failure.empty()) failure = "disconnected: " + cause;
    }
};

class ClientProcess {
public:
    ClientProcess(const LoadOptions& o, std::string address, int firstRoom, int rooms, int toCoordinator,
                  int fromCoordinator)
        : m_O(o), m_Address(std::move(address)), m_First(firstRoom), m_Rooms(rooms), m_Out(toCoordinator),
          m_In(fromCoordinator) {}

    int Run() {
        SetNetworkThreads(m_O.threads);
        J_LoginInfo login;
        login.VersionCode = 1 << 30;
        login.ClientVersion = "load";
        for (int i = 0; i < 2 * m_Rooms; ++i) {
            auto p = std::make_unique<LoadPlayer>();
            p->client.Auth.UserId =
                "load-" + std::to_string(getppid()) + "-" + std::to_string(2 * m_First + i);
            p->client.Auth.PostData = login.ToJSON();
            p->client.NickName = p->client.Auth.UserId;
            p->client.AppVersion = "1";
            p->client.AddListener(p.get());
            m_Players.push_back(std::move(p));
        }
        for (auto& p : m_Players)
            if (!p->client.ConnectToMaster(m_Address)) return Fail("cannot connect to " + m_Address);
        // Signing in.
        if (!Pump([&] { return Count([](LoadPlayer& p) { return p.lobby; }); }, "lobby", 2 * m_Rooms))
            return 1;
        if (m_O.matches > 0) {
            // The matches are made in the run's window, again and again.
            Say(m_Out, "ready");
            Clock::time_point start, end;
            if (!WaitForGo(start, end)) return 1;
            return PlayMatches(start, end);
        }
        // Each pair looks for its own match key: the first of the pair finds nothing and
        // creates the room, the second finds it through the same random join.
        for (int r = 0; r < m_Rooms; ++r)
            A(r).client.OpJoinRandomRoom(Table{{"C0", Value(Key(r))}}, 2, proto::MatchMode::FillRoom,
                                         "Ranking2");
        std::vector<bool> created(static_cast<std::size_t>(m_Rooms));
        if (!Pump(
                [&] {
                    int n = 0;
                    for (int r = 0; r < m_Rooms; ++r) {
                        LoadPlayer& a = A(r);
                        if (a.randomFailed == 1 && a.client.InLobby() &&
                            !created[static_cast<std::size_t>(r)]) {
                            RoomOptions ro;
                            ro.CustomRoomProperties.Set("C0", Value(Key(r)));
                            ro.CustomRoomPropertiesForLobby = {"C0"};
                            a.client.OpCreateRoom("", ro, "Ranking2");
                            created[static_cast<std::size_t>(r)] = true;
                        }
                        n += a.joined > 0;
                    }
                    return n;
                },
                "created", m_Rooms))
            return 1;
        for (int r = 0; r < m_Rooms; ++r)
            B(r).client.OpJoinRandomRoom(Table{{"C0", Value(Key(r))}}, 2, proto::MatchMode::FillRoom,
                                         "Ranking2");
        if (!Pump(
                [&] {
                    int n = 0;
                    for (int r = 0; r < m_Rooms; ++r)
                        n += B(r).joined > 0;
                    return n;
                },
                "joined", m_Rooms))
            return 1;
        for (int r = 0; r < m_Rooms; ++r)
            if (A(r).client.CurrentRoom()->Name != B(r).client.CurrentRoom()->Name)
                return Fail("a pair ended in different rooms");
        Say(m_Out, "ready");
        Clock::time_point start, end;
        if (!WaitForGo(start, end)) return 1;
        return Send(start, end);
    }

private:
    // The go from the coordinator, with the clients kept alive meanwhile.
    bool WaitForGo(Clock::time_point& start, Clock::time_point& end) {
        std::string go;
        while (go.empty()) {
            if (g_Signal) return false;
            if (!Service()) return false;
            pollfd p{m_In, POLLIN, 0};
            if (poll(&p, 1, 1) > 0) {
                char buf[256];
                ssize_t n = read(m_In, buf, sizeof buf - 1);
                if (n <= 0) return false; // the coordinator is gone
                m_Command.append(buf, static_cast<std::size_t>(n));
                if (auto eol = m_Command.find('\n'); eol != std::string::npos) go = m_Command.substr(0, eol);
            }
        }
        long long startNs = 0, endNs = 0;
        if (std::sscanf(go.c_str(), "go %lld %lld", &startNs, &endNs) != 2) {
            Fail("bad command " + go);
            return false;
        }
        start = Clock::time_point(std::chrono::nanoseconds(startNs));
        end = Clock::time_point(std::chrono::nanoseconds(endNs));
        return true;
    }

    LoadPlayer& A(int r) { return *m_Players[static_cast<std::size_t>(2 * r)]; }
    LoadPlayer& B(int r) { return *m_Players[static_cast<std::size_t>(2 * r + 1)]; }
    std::string Key(int r) const {
        U_GameType t;
        t.SetPrivate(1, "load-" + std::to_string(getppid()) + "-" + std::to_string(m_First + r), 10);
        return t.ToJSON();
    }
    int Count(const std::function<bool(LoadPlayer&)>& f) {
        int n = 0;
        for (auto& p : m_Players)
            n += f(*p);
        return n;
    }
    int Fail(const std::string& why) {
        Say(m_Out, "fail " + why);
        return 1;
    }
    // Services every client; false (after saying why) when one of them cannot go on.
    bool Service() {
        for (auto& p : m_Players)
            p->client.Service();
        for (auto& p : m_Players)
            if (!p->failure.empty()) {
                Fail(p->client.Auth.UserId + ": " + p->failure);
                return false;
            }
        return true;
    }
    // Services the clients until `progress` reaches `goal`, reporting it as `what` now and then;
    // the coordinator decides when a run has stalled.
    bool Pump(const std::function<int()>& progress, const char* what, int goal) {
        int last = -1;
        auto reported = Clock::now();
        for (;;) {
            if (g_Signal) return false;
            if (!Service()) return false;
            int n = progress();
            if (n != last && (n == goal || Clock::now() - reported > std::chrono::milliseconds(200))) {
                Say(m_Out, std::string(what) + " " + std::to_string(n));
                last = n;
                reported = Clock::now();
            }
            if (n >= goal) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    int Send(Clock::time_point start, Clock::time_point end) {
        // The receivers time each event against the send time it carries.
        std::vector<double> latencies;
        latencies.reserve(static_cast<std::size_t>(m_Rooms * m_O.rate * m_O.seconds * 1.1));
        long received = 0, sent = 0;
        for (int r = 0; r < m_Rooms; ++r)
            B(r).client.AddEventCallback([&](std::uint8_t code, const Value& content, int) {
                if (code != ToByte(MyEventCode::CUE)) return;
                const Dict* d = content.As<Dict>();
                const std::int64_t* stamp = d && d->Find(2) ? d->Find(2)->As<std::int64_t>() : nullptr;
                if (!stamp) return;
                auto now =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                        .count();
                latencies.push_back(static_cast<double>(now - *stamp) / 1e6);
                ++received;
            });
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        auto period = std::chrono::duration<double>(1.0 / m_O.rate);
        std::vector<Clock::time_point> next(static_cast<std::size_t>(m_Rooms));
        for (int r = 0; r < m_Rooms; ++r) // spread the strikers over one period
            next[static_cast<std::size_t>(r)] = start + std::chrono::duration_cast<Clock::duration>(
                                                            period * (static_cast<double>(r) / m_Rooms));
        auto reported = Clock::now();
        while (Clock::now() < end) {
            if (g_Signal) return 1;
            auto now = Clock::now();
            for (int r = 0; r < m_Rooms; ++r) {
                auto& due = next[static_cast<std::size_t>(r)];
                if (now < due) continue;
                due += std::chrono::duration_cast<Clock::duration>(period);
                // A CUE event as a striker sends while aiming: angle, power, and our send time.
                std::int64_t stamp =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                        .count();
                Dict content{{0, Value(45.0f)}, {1, Value(0.5f)}, {2, Value(stamp)}};
                if (A(r).client.OpRaiseEvent(ToByte(MyEventCode::CUE), Value(content),
                                             proto::Receivers::Others, true))
                    ++sent;
            }
            if (!Service()) return 1;
            if (now - reported >= std::chrono::milliseconds(500)) {
                Say(m_Out, "progress " + std::to_string(sent) + " " + std::to_string(received));
                reported = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // Let the last events arrive.
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (received < sent && Clock::now() < deadline && !g_Signal) {
            if (!Service()) return 1;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return Report(sent, received, before, after, latencies);
    }

    // The "result" line and the latencies to the coordinator, then the clients' goodbyes.
    int Report(long sent, long received, const rusage& before, const rusage& after,
               const std::vector<double>& latencies) {
        auto seconds = [](const timeval& a, const timeval& b) {
            return static_cast<double>(b.tv_sec - a.tv_sec) +
                   static_cast<double>(b.tv_usec - a.tv_usec) / 1e6;
        };
        char line[256];
        std::snprintf(line, sizeof line, "result %ld %ld %.6f %.6f %zu", sent, received,
                      seconds(before.ru_utime, after.ru_utime), seconds(before.ru_stime, after.ru_stime),
                      latencies.size());
        if (!Say(m_Out, line) || !WriteAll(m_Out, latencies.data(), latencies.size() * sizeof(double)))
            return 1;
        for (auto& p : m_Players)
            p->client.Disconnect();
        auto gone = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < gone && Count([](LoadPlayer& p) {
                                          return p.client.State() == ClientState::Disconnected;
                                      }) < 2 * m_Rooms) {
            for (auto& p : m_Players)
                p->client.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }

    // One table of the match mode: its two clients, A creating each match's room and B joining
    // it, playing one three-cushion match after another until the window ends.
    struct MatchTable {
        enum class Step { Idle, Creating, Joining, Userinfo, Starting, Playing, Ending, Leaving, Done };
        Step step = Step::Idle;
        int generation = 0; // matches begun at this table
        Clock::time_point due;
        int joinedA = 0, joinedB = 0; // the players' room counts when the step began
        std::array<int, 2> userinfo{}, starts{}, results{};
        std::string breaker; // game id of the breaker, from MATCH_START
        int striker = 0;     // 0: A, 1: B
        int turn = 0;
        bool waiting = false; // a TURN_RESULT awaits its TURN_NEXT
        Clock::time_point sentAt;
    };

    bool Op(LoadPlayer& p, MyEventCode code, svc::Dict more = {}) {
        more.Set(0, Value(ToByte(code)));
        return p.client.OpCustom(100, more);
    }

    std::string MatchKey(int r, int generation) const {
        U_GameType t;
        t.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
        t.SetPrivate(1,
                     "match-" + std::to_string(getppid()) + "-" + std::to_string(m_First + r) + "-" +
                         std::to_string(generation),
                     m_O.winPoint);
        t.m_MaxShotTime = 30;
        return t.ToJSON();
    }

    // The match mode: tables start their first match over the window's first second, then each
    // plays to the end, leaves, and starts the next while the window lasts. In every match the
    // breaker scores each shot and the second player misses: the breaker reaches the win point,
    // the second player's equalizing inning misses, and the match ends after winPoint + 1 turns.
    int PlayMatches(Clock::time_point start, Clock::time_point end) {
        std::vector<MatchTable> tables(static_cast<std::size_t>(m_Rooms));
        std::vector<double> latencies;
        latencies.reserve(static_cast<std::size_t>(m_Rooms * m_O.turnsPerSecond * m_O.seconds * 1.1) + 16);
        long sent = 0, received = 0, started = 0, finished = 0;
        std::string failure;
        // The first matches start spread over one match's length, so that from `measured` on
        // every table plays and the starts and ends are spread as in a steady day.
        auto warmup =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(MatchWarmup(m_O)));
        Clock::time_point measured = start + warmup;
        auto turnPeriod = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / m_O.turnsPerSecond));
        for (int r = 0; r < m_Rooms; ++r) {
            MatchTable& t = tables[static_cast<std::size_t>(r)];
            t.due = start + std::chrono::duration_cast<Clock::duration>(warmup * r / m_Rooms);
            for (int side = 0; side < 2; ++side) {
                LoadPlayer& p = side == 0 ? A(r) : B(r);
                p.matchMode = true;
                p.client.AddEventCallback([&, r, side](std::uint8_t code, const Value& content, int) {
                    MatchTable& m = tables[static_cast<std::size_t>(r)];
                    const std::string* text = content.As<std::string>();
                    switch (static_cast<MyEventCode>(code)) {
                    case MyEventCode::MATCH_USERINFO:
                        ++m.userinfo[static_cast<std::size_t>(side)];
                        break;
                    case MyEventCode::MATCH_START:
                        ++m.starts[static_cast<std::size_t>(side)];
                        if (side == 0 && text) {
                            auto s = J_MatchStart::FromJSON(*text);
                            if (!s || s->m_Info.size() != 2)
                                failure = "a MATCH_START that is not a J_MatchStart of two";
                            else
                                m.breaker = s->m_Info[0].ID;
                        }
                        break;
                    case MyEventCode::MATCH_FAILED:
                        failure = "MATCH_FAILED at table " + std::to_string(m_First + r);
                        break;
                    case MyEventCode::MATCH_RESULT:
                        ++m.results[static_cast<std::size_t>(side)];
                        break;
                    case MyEventCode::TURN_NEXT: {
                        // Timed at the striker who reported, on its own copy.
                        if (!m.waiting || side != m.striker || !text) break;
                        auto next = J_TurnNext::FromJSON(*text);
                        if (!next || next->TurnCount != m.turn + 1) break;
                        auto now = Clock::now();
                        if (m.sentAt >= measured) {
                            latencies.push_back(
                                std::chrono::duration<double, std::milli>(now - m.sentAt).count());
                            ++received;
                        }
                        m.waiting = false;
                        m.turn = next->TurnCount;
                        if (next->End) {
                            m.step = MatchTable::Step::Ending;
                            break;
                        }
                        m.striker = next->ID == A(r).client.Auth.UserId ? 0 : 1;
                        m.due = m.sentAt + turnPeriod;
                        break;
                    }
                    default:
                        break;
                    }
                });
            }
        }
        rusage before{};
        bool measuring = false;
        auto reported = Clock::now();
        bool open = true; // the window lasts: new matches start, results are sent
        for (;;) {
            if (g_Signal) return 1;
            auto now = Clock::now();
            if (!measuring && now >= measured) {
                measuring = true;
                getrusage(RUSAGE_SELF, &before);
            }
            if (open && now >= end) open = false;
            bool outstanding = false;
            for (int r = 0; r < m_Rooms; ++r) {
                MatchTable& t = tables[static_cast<std::size_t>(r)];
                LoadPlayer& a = A(r);
                LoadPlayer& b = B(r);
                outstanding = outstanding || t.waiting;
                switch (t.step) {
                case MatchTable::Step::Idle:
                    if (!open) {
                        t.step = MatchTable::Step::Done;
                        break;
                    }
                    if (now < t.due || !a.client.InLobby() || !b.client.InLobby()) break;
                    {
                        RoomOptions ro;
                        ro.MaxPlayers = 2;
                        ro.PublishUserId = true;
                        ro.CustomRoomProperties.Set("C0", Value(MatchKey(r, t.generation)));
                        ro.CustomRoomPropertiesForLobby = {"C0"};
                        if (!a.client.OpCreateRoom("", ro, "Ranking2"))
                            return Fail("cannot send a room creation");
                    }
                    t.joinedA = a.joined;
                    t.step = MatchTable::Step::Creating;
                    break;
                case MatchTable::Step::Creating:
                    if (a.joined == t.joinedA) break;
                    t.joinedB = b.joined;
                    if (!b.client.OpJoinRandomRoom(svc::Table{{"C0", Value(MatchKey(r, t.generation))}}, 2,
                                                   proto::MatchMode::FillRoom, "Ranking2"))
                        return Fail("cannot send a random join");
                    t.step = MatchTable::Step::Joining;
                    break;
                case MatchTable::Step::Joining:
                    if (b.joined == t.joinedB) break;
                    t.userinfo = {};
                    for (LoadPlayer* p : {&a, &b})
                        Op(*p, MyEventCode::MATCH_USERINFO, svc::Dict{{1, Value(std::int32_t{0})}});
                    t.step = MatchTable::Step::Userinfo;
                    break;
                case MatchTable::Step::Userinfo:
                    if (t.userinfo[0] == 0 || t.userinfo[1] == 0) break;
                    t.starts = {};
                    t.breaker.clear();
                    for (LoadPlayer* p : {&a, &b}) {
                        Op(*p, MyEventCode::MATCH_ITEMS, svc::Dict{{1, Value("load")}});
                        Op(*p, MyEventCode::MATCH_START);
                    }
                    t.step = MatchTable::Step::Starting;
                    break;
                case MatchTable::Step::Starting:
                    if (t.starts[0] == 0 || t.starts[1] == 0 || t.breaker.empty()) break;
                    started += now >= measured;
                    ++t.generation;
                    t.results = {};
                    t.turn = 0;
                    t.striker = t.breaker == a.client.Auth.UserId ? 0 : 1;
                    t.due = now;
                    t.step = MatchTable::Step::Playing;
                    break;
                case MatchTable::Step::Playing: {
                    if (t.waiting || !open || now < t.due) break;
                    LoadPlayer& striker = t.striker == 0 ? a : b;
                    bool isBreaker = striker.client.Auth.UserId == t.breaker;
                    J_TurnResult result;
                    result.Cushion = static_cast<int>(isBreaker ? CUSHION::CUSHION : CUSHION::NONE);
                    result.TurnCount = t.turn;
                    t.sentAt = Clock::now();
                    if (!Op(striker, MyEventCode::TURN_RESULT, svc::Dict{{1, Value(result.ToJSON())}}))
                        return Fail("cannot send a TURN_RESULT");
                    t.waiting = true;
                    outstanding = true;
                    sent += t.sentAt >= measured;
                    break;
                }
                case MatchTable::Step::Ending:
                    if (t.results[0] == 0 || t.results[1] == 0) break;
                    finished += now >= measured;
                    a.client.OpLeaveRoom(false);
                    b.client.OpLeaveRoom(false);
                    t.step = MatchTable::Step::Leaving;
                    break;
                case MatchTable::Step::Leaving:
                    if (!a.client.InLobby() || !b.client.InLobby()) break;
                    t.due = now;
                    t.step = MatchTable::Step::Idle;
                    break;
                case MatchTable::Step::Done:
                    break;
                }
            }
            if (!failure.empty()) return Fail(failure);
            if (!Service()) return 1;
            if (now - reported >= std::chrono::milliseconds(500)) {
                Say(m_Out, "progress " + std::to_string(sent) + " " + std::to_string(received));
                Say(m_Out, "matches " + std::to_string(started) + " " + std::to_string(finished));
                reported = now;
            }
            // After the window, only the TURN_NEXTs still owed (for at most 5 s).
            if (!open && (!outstanding || now > end + std::chrono::seconds(5))) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        Say(m_Out, "matches " + std::to_string(started) + " " + std::to_string(finished));
        return Report(sent, received, before, after, latencies);
    }

    const LoadOptions& m_O;
    std::string m_Address;
    int m_First, m_Rooms;
    int m_Out, m_In;
    std::string m_Command;
    std::vector<std::unique_ptr<LoadPlayer>> m_Players;
};

// ---------------------------------------------------------------------------------------------
// The coordinator's view of one client process.

struct Worker {
    pid_t pid = -1;
    int in = -1;  // its reports
    int out = -1; // its commands
    int rooms = 0;
    std::string buffer;
    int lobby = 0, created = 0, joined = 0;
    bool ready = false, done = false, gone = false;
    std::string failure;
    long sent = 0, received = 0;
    long matchesStarted = 0, matchesFinished = 0; // the match mode's
    double userSeconds = 0, systemSeconds = 0;
    std::size_t expected = 0; // latencies still to come after "result"
    bool inResult = false;
    std::vector<double> latencies;

    // Takes what the pipe holds; false at its end.
    bool Read() {
        char buf[65536];
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) return false;
        buffer.append(buf, static_cast<std::size_t>(n));
        for (;;) {
            if (inResult) {
                std::size_t bytes =
                    std::min(expected * sizeof(double), buffer.size() / sizeof(double) * sizeof(double));
                std::size_t count = bytes / sizeof(double);
                std::size_t at = latencies.size();
                latencies.resize(at + count);
                std::memcpy(latencies.data() + at, buffer.data(), bytes);
                buffer.erase(0, bytes);
                expected -= count;
                if (expected > 0) return true;
                inResult = false;
                done = true;
                continue;
            }
            std::size_t eol = buffer.find('\n');
            if (eol == std::string::npos) return true;
            std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 1);
            std::istringstream words(line);
            std::string what;
            words >> what;
            if (what == "lobby")
                words >> lobby;
            else if (what == "created")
                words >> created;
            else if (what == "joined")
                words >> joined;
            else if (what == "ready")
                ready = true;
            else if (what == "progress")
                words >> sent >> received;
            else if (what == "matches")
                words >> matchesStarted >> matchesFinished;
            else if (what == "fail")
                failure = line.substr(5);
            else if (what == "result") {
                words >> sent >> received >> userSeconds >> systemSeconds >> expected;
                latencies.reserve(expected);
                inResult = true;
                if (expected == 0) inResult = false, done = true;
            }
        }
    }
};

void Progress(const std::string& line) {
    std::fprintf(stderr, "billiards-load: %s\n", line.c_str());
}

} // namespace

std::optional<ServerAddress> ParseServerAddress(const std::string& text) {
    std::string rest;
    if (text.rfind("ws://", 0) == 0)
        rest = text.substr(5);
    else if (text.rfind("wss://", 0) == 0)
        rest = text.substr(6);
    else
        return std::nullopt;
    rest = rest.substr(0, rest.find('/'));
    ServerAddress a;
    std::size_t colon;
    if (!rest.empty() && rest[0] == '[') {
        std::size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        a.host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = rest.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        a.host = rest.substr(0, colon);
    }
    a.port = rest.substr(colon + 1);
    long long port = 0;
    if (a.host.empty() || a.port.empty() || a.port.size() > 5 ||
        !std::all_of(a.port.begin(), a.port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (port = std::stoll(a.port)) < 1 || port > 65535)
        return std::nullopt;
    return a;
}

int RunLoad(LoadOptions o) {
    CatchSignals();
    if (o.matches > 0) o.rooms = o.matches; // a table of two clients per match
    int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (o.processes == 0)
        o.processes =
            std::clamp((o.rooms + kRoomsPerProcess - 1) / kRoomsPerProcess, 1, std::max(1, cores / 2));
    o.processes = std::min(o.processes, o.rooms);
    // Too few client threads and the clients, not the server, set the latency at 1000 rooms.
    if (o.threads == 0)
        o.threads =
            o.processes == 1 ? std::clamp(cores / 2, 2, 8) : std::clamp(cores / 2 / o.processes, 1, 8);

    auto failed = [](const std::string& why) {
        std::fprintf(stderr, "billiards-load: %s\n", why.c_str());
        return 1;
    };
    ChildServer child; // stopped, and its folder removed, on every way out of main
    std::string address = o.server;
    if (address.empty()) {
        if (std::string why = StartServer(o, child); !why.empty())
            return g_Signal ? 128 + g_Signal : failed(why);
        address = child.address;
    } else if (std::string why = Reachable(*ParseServerAddress(address)); !why.empty()) {
        return failed(why);
    }
    if (o.matches > 0)
        std::printf("server %s (pid %d%s%s), %d three-cushion matches to %d, %g TURN_RESULT/s per match "
                    "for %g s\n",
                    address.c_str(), static_cast<int>(child.pid), child.dataDir.empty() ? "" : ", data in ",
                    child.dataDir.c_str(), o.matches, o.winPoint, o.turnsPerSecond, o.seconds);
    else
        std::printf("server %s (pid %d%s%s), %d rooms, %.0f events/s per striker for %g s\n", address.c_str(),
                    static_cast<int>(child.pid), child.dataDir.empty() ? "" : ", data in ",
                    child.dataDir.c_str(), o.rooms, o.rate, o.seconds);
    std::printf("load program: %d client process%s, %d network threads each\n", o.processes,
                o.processes == 1 ? "" : "es", o.threads);
    std::fflush(stdout);

    if (!o.serverCpus.empty()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        for (int cpu : o.serverCpus)
            CPU_CLR(cpu, &set);
        if (CPU_COUNT(&set) == 0) return failed("--server-cpus leaves no CPU to the clients");
        sched_setaffinity(0, sizeof set, &set);
    }

    // The client processes, forked before this process has any thread of its own.
    std::vector<Worker> workers(static_cast<std::size_t>(o.processes));
    int first = 0;
    for (int w = 0; w < o.processes; ++w) {
        Worker& k = workers[static_cast<std::size_t>(w)];
        k.rooms = o.rooms / o.processes + (w < o.rooms % o.processes ? 1 : 0);
        int up[2], down[2];
        if (pipe2(up, O_CLOEXEC) != 0 || pipe2(down, O_CLOEXEC) != 0)
            return failed(std::string("cannot make a pipe: ") + std::strerror(errno));
        pid_t parent = getpid();
        k.pid = fork();
        if (k.pid < 0) return failed(std::string("cannot fork: ") + std::strerror(errno));
        if (k.pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            close(up[0]);
            close(down[1]);
            if (child.out >= 0) close(child.out);
            for (Worker& other : workers)
                if (other.pid > 0) close(other.in), close(other.out);
            ClientProcess clients(o, address, first, k.rooms, up[1], down[0]);
            int code = clients.Run();
            std::fflush(nullptr);
            _exit(code);
        }
        close(up[1]);
        close(down[0]);
        k.in = up[0];
        k.out = down[1];
        fcntl(k.in, F_SETFL, O_NONBLOCK);
        first += k.rooms;
    }
    child.Drain();

    // Ends the client processes (when they are still there) on every way out from here on.
    struct Reaper {
        std::vector<Worker>& workers;
        ~Reaper() {
            for (Worker& k : workers) {
                if (k.pid <= 0) continue;
                if (waitpid(k.pid, nullptr, WNOHANG) == 0) {
                    kill(k.pid, SIGTERM);
                    waitpid(k.pid, nullptr, 0);
                }
                close(k.in);
                close(k.out);
            }
        }
    } reaper{workers};

    // Watches the clients until `done`; the reason when the run cannot go on.
    auto watch = [&](const std::function<bool()>& done, const std::function<std::string()>& progress,
                     const std::function<int()>& advance,
                     std::optional<Clock::time_point> until) -> std::string {
        auto lastLine = Clock::now();
        int lastAdvance = -1;
        auto advancedAt = Clock::now();
        std::vector<pollfd> fds;
        for (;;) {
            if (g_Signal) return std::string("interrupted by ") + strsignal(g_Signal);
            fds.clear();
            for (Worker& k : workers)
                if (!k.gone) fds.push_back({k.in, POLLIN, 0});
            poll(fds.data(), fds.size(), 20);
            for (Worker& k : workers) {
                if (k.gone) continue;
                if (!k.Read()) k.gone = true;
                if (!k.failure.empty()) {
                    std::string why =
                        "client process " + std::to_string(&k - workers.data() + 1) + ": " + k.failure;
                    if (child.pid > 0 && !child.Alive())
                        return "billiards-server " + ExitText(child.status) + " during the run (" + why + ")";
                    // Closed before the handshake was read: what a server does to connections over
                    // its limit per address.
                    if (k.failure.find("handshake failed: end of stream") != std::string::npos ||
                        k.failure.find("handshake failed: Connection reset") != std::string::npos)
                        why += " (the server closed the connection at once: a server takes at most "
                               "max_connections_per_address connections from one address, 16 unless "
                               "configured; a load run needs 4 x rooms)";
                    if (k.failure.find("connection lost") != std::string::npos)
                        why += " (the server went away or closed the connection)";
                    return why;
                }
                if (k.gone && !k.done) {
                    int status = 0;
                    waitpid(k.pid, &status, 0);
                    k.pid = -1;
                    return "client process " + std::to_string(&k - workers.data() + 1) + " " +
                           ExitText(status);
                }
            }
            if (child.pid > 0 && !child.Alive())
                return "billiards-server " + ExitText(child.status) + " during the run";
            if (done()) return {};
            auto now = Clock::now();
            if (until && now > *until + std::chrono::seconds(10))
                return "the client processes did not finish";
            if (int a = advance(); a != lastAdvance)
                lastAdvance = a, advancedAt = now;
            else if (!until && now - advancedAt > kStallLimit)
                return "no progress for " + std::to_string(kStallLimit.count()) + " s (" + progress() + ")";
            if (now - lastLine >= std::chrono::seconds(1)) {
                Progress(progress());
                lastLine = now;
            }
        }
    };
    auto sum = [&](auto field) {
        long long n = 0;
        for (Worker& k : workers)
            n += k.*field;
        return n;
    };
    auto stopped = [&](const std::string& why) {
        failed(why);
        return g_Signal ? 128 + g_Signal : 1;
    };

    auto t0 = Clock::now();
    std::string why = watch(
        [&] { return std::all_of(workers.begin(), workers.end(), [](Worker& k) { return k.ready; }); },
        [&] {
            return "signing in and matching: " + std::to_string(sum(&Worker::lobby)) + "/" +
                   std::to_string(2 * o.rooms) + " clients in the lobby, " +
                   std::to_string(sum(&Worker::created)) + "/" + std::to_string(o.rooms) +
                   " rooms created, " + std::to_string(sum(&Worker::joined)) + "/" + std::to_string(o.rooms) +
                   " full";
        },
        [&] { return static_cast<int>(sum(&Worker::lobby) + sum(&Worker::created) + sum(&Worker::joined)); },
        std::nullopt);
    if (!why.empty()) return stopped(why);
    if (o.matches > 0)
        std::printf("signed in %d clients in %.2f s\n", 2 * o.rooms,
                    std::chrono::duration<double>(Clock::now() - t0).count());
    else
        std::printf("signed in %d clients and matched %d rooms in %.2f s\n", 2 * o.rooms, o.rooms,
                    std::chrono::duration<double>(Clock::now() - t0).count());
    std::fflush(stdout);

    auto start = Clock::now() + std::chrono::milliseconds(50);
    // The match mode measures after its warm-up; the other mode has none.
    auto measured =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(MatchWarmup(o)));
    auto end =
        measured + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    if (o.matches > 0) {
        std::printf("warm-up %.1f s: the tables start their first matches over it (not measured)\n",
                    MatchWarmup(o));
        std::fflush(stdout);
    }
    auto ns = [](Clock::time_point t) {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
    };
    std::optional<ProcessUsage> before;
    if (measured == start) before = child.pid > 0 ? ReadUsage(child.pid) : ProcessUsage{};
    for (Worker& k : workers)
        Say(k.out, "go " + ns(start) + " " + ns(end));
    std::optional<ProcessUsage> after;
    why = watch(
        [&] {
            if (!before && Clock::now() >= measured)
                before = child.pid > 0 ? ReadUsage(child.pid) : ProcessUsage{};
            if (!after && Clock::now() >= end && child.pid > 0) after = ReadUsage(child.pid);
            return std::all_of(workers.begin(), workers.end(), [](Worker& k) { return k.done; });
        },
        [&] {
            if (Clock::now() < measured)
                return "warming up: matches start over " + std::to_string(static_cast<int>(MatchWarmup(o))) +
                       " s";
            double at =
                std::clamp(std::chrono::duration<double>(Clock::now() - measured).count(), 0.0, o.seconds);
            if (o.matches > 0)
                return "playing: " + std::to_string(static_cast<int>(at)) + " of " +
                       std::to_string(static_cast<int>(o.seconds)) + " s, matches started " +
                       std::to_string(sum(&Worker::matchesStarted)) + ", finished " +
                       std::to_string(sum(&Worker::matchesFinished)) + ", TURN_RESULT sent " +
                       std::to_string(sum(&Worker::sent)) + ", TURN_NEXT received " +
                       std::to_string(sum(&Worker::received));
            return "sending: " + std::to_string(static_cast<int>(at)) + " of " +
                   std::to_string(static_cast<int>(o.seconds)) + " s, events sent " +
                   std::to_string(sum(&Worker::sent)) + ", received " +
                   std::to_string(sum(&Worker::received));
        },
        [&] { return 0; }, end);
    if (!why.empty()) return stopped(why);
    if (!after) after = child.pid > 0 ? ReadUsage(child.pid) : ProcessUsage{};
    if (!before) before = after;

    std::vector<double> latencies;
    double clientSeconds = 0;
    for (Worker& k : workers) {
        latencies.insert(latencies.end(), k.latencies.begin(), k.latencies.end());
        clientSeconds += k.userSeconds + k.systemSeconds;
    }
    long sent = sum(&Worker::sent), received = sum(&Worker::received);
    double wall = o.seconds;
    double p50 = Percentile(latencies, 0.50), p99 = Percentile(latencies, 0.99);
    double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    if (o.matches > 0) {
        long started = sum(&Worker::matchesStarted), finished = sum(&Worker::matchesFinished);
        std::printf("matches started %ld, finished %ld: %.2f matches/s\n", started, finished,
                    static_cast<double>(finished) / wall);
        std::printf("TURN_RESULT sent %ld, TURN_NEXT received %ld (%.1f%%)\n", sent, received,
                    sent ? 100.0 * received / sent : 0.0);
        std::printf("TURN_RESULT -> TURN_NEXT latency ms: p50 %.3f  p99 %.3f  max %.3f\n", p50, p99, worst);
    } else {
        std::printf("events sent %ld, received %ld (%.1f%%)\n", sent, received,
                    sent ? 100.0 * received / sent : 0.0);
        std::printf("delivery latency ms: p50 %.3f  p99 %.3f  max %.3f\n", p50, p99, worst);
    }
    if (child.pid > 0) {
        double user = after->userSeconds - before->userSeconds,
               system = after->systemSeconds - before->systemSeconds;
        std::printf("server: CPU %.1f%% of one core over %.1f s (user %.1f%%, system %.1f%%), RSS %.1f MB "
                    "(peak %.1f MB)\n",
                    100.0 * (user + system) / wall, wall, 100.0 * user / wall, 100.0 * system / wall,
                    after->rssKb / 1024.0, after->peakKb / 1024.0);
        if (received > 0 && o.matches == 0)
            std::printf("server CPU per relayed event: %.1f us (user %.1f us, system %.1f us)\n",
                        1e6 * (user + system) / static_cast<double>(received),
                        1e6 * user / static_cast<double>(received),
                        1e6 * system / static_cast<double>(received));
    }
    std::printf("load program: CPU %.1f%% of one core in its client processes (for comparison)\n",
                100.0 * clientSeconds / wall);
    std::fflush(stdout);
    return received == sent ? 0 : 1;
}

} // namespace srv::load
