#pragma once
// What the WebSocket transport and its connections share, internal to game/online/service:
// the network thread, the event queue read by Poll, the connection interface and the two
// connection factories. The plain and the TLS connection are compiled in files of their own
// (PlainConnection.cpp, TlsConnection.cpp) so that their Beast code builds in parallel; this
// header and WebSocketTransport.cpp need only Asio.
#include <utility>

#include "game/online/service/Transport.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svc::transport {

namespace asio = boost::asio;

// One io_context for every transport of the process, run by its own threads for as long
// as a transport exists.
class NetworkThread {
public:
    explicit NetworkThread(int threads) : m_Work(asio::make_work_guard(m_Io)) {
        for (int i = 0; i < threads; ++i)
            m_Threads.emplace_back([this] { m_Io.run(); });
    }
    ~NetworkThread() {
        m_Work.reset();
        m_Io.stop();
        for (auto& t : m_Threads) {
            if (t.get_id() == std::this_thread::get_id())
                t.detach();
            else
                t.join();
        }
    }
    asio::io_context& Io() { return m_Io; }

    // Made on first use and kept until the process exits, so that no connection can end
    // the loop it runs on.
    static std::shared_ptr<NetworkThread> Get();

private:
    asio::io_context m_Io;
    asio::executor_work_guard<asio::io_context::executor_type> m_Work;
    std::vector<std::thread> m_Threads;
};

struct Url {
    bool tls = false;
    std::string host, port, path;
};

// What both socket kinds share: the event queue read by Poll.
class Inbox {
public:
    void Push(TransportEvent::Kind kind, std::string data) {
        std::lock_guard lock(m_Mutex);
        m_Events.push_back({kind, std::move(data)});
    }
    void Drain(std::vector<TransportEvent>& out) {
        std::lock_guard lock(m_Mutex);
        for (auto& e : m_Events)
            out.push_back(std::move(e));
        m_Events.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<TransportEvent> m_Events;
};

class ConnectionBase {
public:
    virtual ~ConnectionBase() = default;
    virtual void Start(Url url) = 0;
    virtual void Send(std::string frame) = 0;
    virtual void Close() = 0;
};

// A new connection, not started yet.
std::shared_ptr<ConnectionBase> MakePlainConnection(std::shared_ptr<NetworkThread> net,
                                                    std::shared_ptr<Inbox> inbox, std::size_t maxFrame,
                                                    std::chrono::milliseconds idleTimeout);
std::shared_ptr<ConnectionBase> MakeTlsConnection(std::shared_ptr<NetworkThread> net,
                                                  std::shared_ptr<Inbox> inbox, std::size_t maxFrame,
                                                  std::chrono::milliseconds idleTimeout,
                                                  std::shared_ptr<asio::ssl::context> ssl);

} // namespace svc::transport
