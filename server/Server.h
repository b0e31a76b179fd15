#pragma once
// One whole server: storage worker, game server, service, the listener on its port and the
// network loop. The program runs one; tests start one in the background on port 0.

#include "server/config/ServerConfig.h"
#include "server/service/EventLog.h"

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
    // Runs the network loop on the calling thread until Stop (or SIGTERM/SIGINT when
    // `stopOnSignals`).
    void Run(bool stopOnSignals = false);
    void RunInBackground();
    // From any thread: closes every connection and ends the loop.
    void Stop();

    std::uint16_t Port() const;
    // ws://host:port/ (wss:// with TLS): where clients connect.
    std::string Address() const;
    const ServerConfig& Config() const { return m_Config; }

    struct Parts;

private:
    ServerConfig m_Config;
    std::unique_ptr<EventLog> m_OwnLog;
    EventLog* m_Log;
    std::unique_ptr<Parts> m;
    std::thread m_Thread;
};

} // namespace srv
