#include <utility>

#include "server/Server.h"

#include "server/game/GameServer.h"
#include "server/http/WebDocuments.h"
#include "server/service/LogWriter.h"
#include "server/service/Service.h"
#include "server/store/DataFolderLock.h"
#include "server/store/StoreWorker.h"
#include "server/transport/IoThreads.h"
#include "server/transport/Listener.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace srv {

namespace asio = boost::asio;

// Socket I/O (the kernel's share of a relayed event is most of its cost) is spread over a
// few threads; rooms, sessions and the game server stay on the one network thread.
namespace {
std::size_t IoThreadCount() {
    // BILLIARDS_IO_THREADS (0 to 16) overrides the default; 0 keeps the sockets on the
    // network thread, which costs less CPU while the server is lightly loaded.
    if (const char* v = std::getenv("BILLIARDS_IO_THREADS"); v && *v) {
        char* end = nullptr;
        long n = std::strtol(v, &end, 10);
        if (*end == 0 && n >= 0 && n <= 16) return static_cast<std::size_t>(n);
    }
    // The CPUs this process may run on (taskset, a container's share), not the machine's: on
    // one CPU more threads only add hand-offs.
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned cores = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set))
                                                                 : std::thread::hardware_concurrency();
    if (cores <= 1) return 0;
    return std::clamp<std::size_t>(cores > 2 ? cores / 2 : 1, 1, 4);
}

// Every connection holds a descriptor: take all the hard limit allows. Returns the soft limit
// before and after (-1: unlimited or unknown).
std::pair<std::int64_t, std::int64_t> RaiseOpenFileLimit() {
    auto value = [](rlim_t v) {
        return v == RLIM_INFINITY ? std::int64_t{-1} : static_cast<std::int64_t>(v);
    };
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {-1, -1};
    std::int64_t before = value(limit.rlim_cur);
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // `limit` changes only when the call succeeds, so after a failure the two returned values
        // are equal.
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return {before, value(limit.rlim_cur)};
}
} // namespace

// Members are built from top to bottom and destroyed from bottom to top, so one that uses another
// must stand below it.
struct Server::Parts {
    // Declared first, destroyed last: the service's connection handles and the handlers
    // queued on `io` own sockets that belong to these threads' contexts.
    std::size_t ioThreadCount = IoThreadCount();
    // Built for at least one thread even when the count is 0; in that case Start hands the
    // listener null instead of this pool.
    IoThreads ioThreads{std::max<std::size_t>(ioThreadCount, 1)};
    // The hint 1 says that a single thread runs this context; other threads may still post to it.
    asio::io_context io{1};
    std::unique_ptr<DataFolderLock> folderLock; // released last, after the store closed
    std::unique_ptr<StoreWorker> store;
    std::unique_ptr<GameServer> game;
    std::unique_ptr<Service> service;
    std::unique_ptr<WebDocuments> web;
    std::unique_ptr<Listener> listener;
    asio::steady_timer tick{io};
    std::unique_ptr<asio::signal_set> signals;
    // A plain bool is enough: it is read and written only in handlers that run on the network
    // thread.
    bool stopping = false;

    // Arms one wait, and its handler arms the next after the service's work, so ticks never
    // overlap and lie 100 ms plus that work apart. The check of `stopping` covers a wait that had
    // already expired when Stop cancelled the timer: its handler still runs, with no error set.
    void Tick() {
        tick.expires_after(std::chrono::milliseconds(100));
        tick.async_wait([this](boost::system::error_code ec) {
            if (ec || stopping) return;
            service->Tick(Clock::now());
            Tick();
        });
    }
};

namespace {
ServiceOptions ServiceOptionsOf(const ServerConfig& c) {
    ServiceOptions so;
    so.PlayerTtlMs = c.playerTtlMs;
    so.EmptyRoomTtlMs = c.emptyRoomTtlMs;
    so.TicketTtlMs = c.ticketTtlMs;
    so.AuthTimeoutMs = c.authTimeoutMs;
    so.RequestsPerSecond = c.requestsPerSecond;
    so.RequestBurst = c.requestBurst;
    so.MaxFramesBeforeSignIn = c.maxFramesBeforeSignIn;
    so.MaxBytesBeforeSignIn = c.maxBytesBeforeSignIn;
    so.RoomsPerAddress = {c.roomsPerMinutePerAddress, c.roomBurstPerAddress};
    so.RoomsPerSession = {c.roomsPerMinutePerSession, c.roomBurstPerSession};
    so.MaxRoomPropertyBytes = c.maxRoomPropertyBytes;
    return so;
}

std::string Listed(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys)
        out += (out.empty() ? "" : ", ") + k;
    return out;
}

bool IsLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "localhost" ||
           address.rfind("127.", 0) == 0;
}
} // namespace

// The log is created from m_Config, not from `config`, which has been moved from by then. This
// relies on m_Config being declared before m_OwnLog, and m_OwnLog before m_Log.
Server::Server(ServerConfig config, EventLog* log)
    : m_Config(std::move(config)),
      m_OwnLog(log ? nullptr
                   : std::make_unique<EventLog>(LogWriter::Sink(STDOUT_FILENO, m_Config.logQueueLines))),
      m_Log(log ? log : m_OwnLog.get()), m(std::make_unique<Parts>()) {}

// Stop returns at once, so the join is what waits for the loop's end. It covers only the thread of
// RunInBackground; a Run on another thread must have returned before this.
Server::~Server() {
    Stop();
    if (m_Thread.joinable()) m_Thread.join();
    m->ioThreads.Stop();
    // Order matters: connections first, then the worker (its jobs point at the game
    // server), then the rest.
    m->listener.reset();
    // Left to Parts, the game server would go before the store, because it is declared after it.
    m->store.reset();
    m->service.reset();
    m->game.reset();
}

bool Server::Start(std::string& error) {
    if (!m_Config.Tls() && !m_Config.allowPlainRemote && !IsLoopback(m_Config.bindAddress)) {
        error = "refusing plain ws on " + m_Config.bindAddress +
                ": configure tls_cert/tls_key, or set allow_plain_remote to accept unencrypted players";
        return false;
    }
    try {
        m->folderLock = std::make_unique<DataFolderLock>(m_Config.dataDir);
        m->store = std::make_unique<StoreWorker>(OpenAccountStore(m_Config.database, m_Config.dataDir));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    auto post = [this](std::function<void()> f) { asio::post(m->io, std::move(f)); };
    try {
        m->game = std::make_unique<GameServer>(m_Config, *m->store, *m_Log, post);
    } catch (const std::exception& e) {
        error = e.what(); // the item catalogue or another shop file is missing or broken
        return false;
    }
    m->service = std::make_unique<Service>(ServiceOptionsOf(m_Config), *m->game, *m_Log);
    m->game->SetService(m->service.get());
    GameServer* game = m->game.get();
    m->web = std::make_unique<WebDocuments>(m_Config, [game] { return game->InMaintenance(); });
    ListenerOptions lo;
    lo.bindAddress = m_Config.bindAddress;
    lo.port = m_Config.port;
    lo.maxFrameBytes = m_Config.maxFrameBytes;
    lo.maxConnectionsPerAddress = m_Config.maxConnectionsPerAddress;
    lo.idleTimeout = std::chrono::milliseconds(m_Config.idleTimeoutMs);
    lo.maxQueuedBytes = m_Config.maxQueuedBytes;
    lo.tlsCertFile = m_Config.tlsCertFile;
    lo.tlsKeyFile = m_Config.tlsKeyFile;
    EventLog* log = m_Log;
    lo.onAcceptReport = [log](const AcceptReport& r) {
        if (r.failing)
            log->Write("accept.failing", {{"error", std::string_view(r.error)},
                                          {"retry_ms", static_cast<std::int64_t>(r.retryIn.count())}});
        else
            log->Write("accept.resumed", {{"error", std::string_view(r.error)},
                                          {"failed_attempts", static_cast<std::int64_t>(r.attempts)},
                                          {"ms", static_cast<std::int64_t>(r.duration.count())}});
    };
    WebDocuments* web = m->web.get();
    m->listener =
        std::make_unique<Listener>(m->io, m->ioThreadCount ? &m->ioThreads : nullptr, lo, *m->service,
                                   [web](std::string_view t) { return web->Serve(t); });
    auto [openFilesBefore, openFiles] = RaiseOpenFileLimit();
    if (!m->listener->Start(error)) return false;
    m->service->SetGameServerAddress(m_Config.GameServerAddress(Port()));
    m_Log->Write("server.start", {{"address", std::string_view(Address())},
                                  {"version", std::string_view(BILLIARDS_VERSION)},
                                  {"config", std::string_view(m_Config.configFile)},
                                  {"data_dir", std::string_view(m_Config.dataDir)},
                                  {"store", m->store->Backend()},
                                  {"database", std::string_view(m->store->Location())},
                                  {"tls", m_Config.Tls()},
                                  {"open_files", openFiles},
                                  {"open_files_raised_from", openFilesBefore}});
    m->Tick();
    return true;
}

void Server::HandleSignals() {
    if (m->signals) return;
    m->signals = std::make_unique<asio::signal_set>(m->io, SIGTERM, SIGINT, SIGHUP);
    WaitForSignal();
}

void Server::WaitForSignal() {
    m->signals->async_wait([this](boost::system::error_code ec, int sig) {
        if (ec || m->stopping) return;
        m_Log->Write("server.signal", {{"signal", static_cast<std::int64_t>(sig)}});
        if (sig == SIGHUP) {
            Reload();
            WaitForSignal();
        } else {
            Stop();
        }
    });
}

void Server::Reload() {
    asio::post(m->io, [this] {
        if (m->stopping) return;
        // The same sources as at start, through the same checks; the file is read again here.
        std::string error;
        std::optional<ServerConfig> next = LoadServerConfig(m_Config.arguments, error);
        if (!next) {
            m_Log->Write("config.refused", {{"config", std::string_view(m_Config.configFile)},
                                            {"error", std::string_view(error)},
                                            {"kept", std::string_view("the running configuration")}});
            return;
        }
        ApplyConfig(std::move(*next));
    });
}

void Server::ApplyConfig(ServerConfig next, std::function<void(const ConfigChanges&)> done) {
    asio::post(m->io, [this, next = std::move(next), done = std::move(done)] {
        ConfigChanges changes = CompareConfigs(m_Config, next);
        TakeLiveKeys(m_Config, next);
        // What copied its settings at start gets them again; the game server and the web
        // documents read the configuration itself.
        if (m->service) m->service->SetOptions(ServiceOptionsOf(m_Config));
        if (m->listener) m->listener->SetMaxConnectionsPerAddress(m_Config.maxConnectionsPerAddress);
        if (m->game) m->game->Reconfigure();
        std::string applied = Listed(changes.applied), restart = Listed(changes.needRestart);
        m_Log->Write("config.reload", {{"config", std::string_view(next.configFile)},
                                       {"applied", std::string_view(applied)},
                                       {"restart_needed", std::string_view(restart)}});
        if (done) done(changes);
    });
}

void Server::Run(bool stopOnSignals) {
    if (stopOnSignals) HandleSignals();
    m->io.run();
    m_Log->Write("server.stop");
}

void Server::RunInBackground() {
    m_Thread = std::thread([this] { Run(false); });
}

// A second call does nothing, as when the destructor follows a signal. If the loop has not
// started, the posted work waits and ends it about 200 ms after it begins.
void Server::Stop() {
    asio::post(m->io, [this] {
        if (m->stopping) return;
        m->stopping = true;
        m->tick.cancel();
        if (m->signals) m->signals->cancel();
        if (m->listener) m->listener->Stop();
        // Give the close frames a moment, then end the loop.
        auto grace = std::make_shared<asio::steady_timer>(m->io, std::chrono::milliseconds(200));
        // The handler holds `grace` itself: without that reference the timer would be destroyed on
        // return from this block and its wait cancelled at once.
        grace->async_wait([this, grace](boost::system::error_code) { m->io.stop(); });
    });
}

std::uint16_t Server::Port() const {
    return m->listener ? m->listener->Port() : 0;
}

std::string Server::Address() const {
    return m_Config.GameServerAddress(Port());
}

} // namespace srv
