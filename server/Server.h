#pragma once
// One whole server: storage worker, game server, service, the listener on its port and the
// network loop. The program runs one; tests start one in the background on port 0.

#include "server/config/ServerConfig.h"
#include "server/service/EventLog.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace srv {

class Service;
class GameServer;

class Server {
public:
    // `log` may be null: lines then go to standard output.
    explicit Server(ServerConfig config, EventLog* log = nullptr);
    ~Server(); // stops and joins the loop if it runs
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the store (running its migrations) and binds the port. False with `error` set.
    bool Start(std::string& error);
    // From now on SIGTERM and SIGINT stop the server and SIGHUP reloads its configuration
    // (Reload). Call it after Start and before saying the server is ready, so that no signal
    // meets the default action (which ends the process).
    void HandleSignals();
    // Runs the network loop on the calling thread until Stop (or SIGTERM/SIGINT when
    // `stopOnSignals`, which calls HandleSignals if it was not called yet).
    void Run(bool stopOnSignals = false);
    void RunInBackground();
    // From any thread: closes every connection and ends the loop.
    void Stop();

    // From any thread: reads the configuration again from where it came from (the same file,
    // the environment and the same command line), checked exactly as at start, and applies it
    // (ApplyConfig). A configuration that does not pass changes nothing: the server runs on as it
    // was and logs "config.refused" with the reason.
    void Reload();
    // From any thread: the running server takes what of `next` can change without a restart
    // (remote settings, switch, versions, the maintenance window, limits, times-to-live, room
    // types), on the network thread where everything that reads them runs, and logs
    // "config.reload" with the keys it took and those that keep their running value until a
    // restart (port, TLS, data folder, database, …: server/config/README.md). `next` must be
    // a checked configuration (from LoadServerConfig). `done`, when given, is called on the
    // network thread with what changed.
    void ApplyConfig(ServerConfig next, std::function<void(const ConfigChanges&)> done = {});

    std::uint16_t Port() const;
    // ws://host:port/ (wss:// with TLS): where clients connect.
    std::string Address() const;
    // The running configuration. Once the loop runs, read it on the network thread only: a
    // reload changes it there.
    const ServerConfig& Config() const { return m_Config; }

    struct Parts;

private:
    void WaitForSignal();

    ServerConfig m_Config;
    std::unique_ptr<EventLog> m_OwnLog;
    EventLog* m_Log;
    std::unique_ptr<Parts> m;
    std::thread m_Thread;
};

} // namespace srv
