#pragma once
// What the listener and its sessions share, internal to server/transport: the listener's state
// (Listener::Impl), the session interface it keeps, and the two session factories. The plain
// and the TLS session are compiled in files of their own (PlainSession.cpp, TlsSession.cpp) so
// that their Beast code builds in parallel; this header and Listener.cpp need only Asio.
#include <utility>

#include "server/transport/Listener.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace srv {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
// Sockets bound to the io_context's own executor type: no type-erased executor on every
// operation of the relay's hot path.
using Socket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;
using Acceptor = asio::basic_socket_acceptor<tcp, asio::io_context::executor_type>;

namespace transport {

class SessionBase : public Connection {
public:
    virtual void Shutdown() = 0;
    virtual void Start() = 0;
};

} // namespace transport

struct Listener::Impl : std::enable_shared_from_this<Listener::Impl> {
    Impl(asio::io_context& io_, IoThreads* ioThreads_, ListenerOptions options, ConnectionHandler& handler_,
         HttpHandler http_)
        : io(io_), ioThreads(ioThreads_), opt(std::move(options)), handler(handler_),
          httpHandler(std::move(http_)), acceptor(io_.get_executor()), acceptRetry(io_) {}

    void Accept();
    // After a failed accept: report the episode's start, then try again after a growing wait
    // (a listening socket that cannot accept stays readable, so retrying at once would spin).
    void AcceptFailed(const boost::system::error_code& ec);
    void AcceptWorked();
    void Forget(std::uint64_t id, const std::string& address) {
        sessions.erase(id);
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    }

    asio::io_context& io; // the network thread: the handler is called only there
    IoThreads* ioThreads; // where the sockets live; null: on `io` as well
    ListenerOptions opt;
    ConnectionHandler& handler;
    HttpHandler httpHandler;
    Acceptor acceptor;
    asio::steady_timer acceptRetry;
    std::uint64_t failedAccepts = 0; // in the current episode
    std::chrono::milliseconds acceptWait{0};
    std::chrono::steady_clock::time_point failingSince;
    std::string firstAcceptError;
    std::optional<asio::ssl::context> ssl;
    std::unordered_map<std::string, int> perAddress;
    std::unordered_map<std::uint64_t, std::weak_ptr<transport::SessionBase>> sessions;
    std::uint64_t nextId = 1;
    bool stopped = false;
};

namespace transport {

// A new session on `socket`, not started yet: the listener registers it, then calls Start.
std::shared_ptr<SessionBase> MakePlainSession(std::shared_ptr<Listener::Impl> listener, std::uint64_t id,
                                              std::string address, Socket socket);
std::shared_ptr<SessionBase> MakeTlsSession(std::shared_ptr<Listener::Impl> listener, std::uint64_t id,
                                            std::string address, Socket socket, asio::ssl::context& ssl);

} // namespace transport

} // namespace srv
