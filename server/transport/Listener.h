#pragma once
// The server's one port: WebSocket (binary frames) for the service and plain GET requests
// for the web documents, over TLS when a certificate is configured. Accepts on the io_context
// it is given (the network thread), which is also the only thread the handlers are called on;
// each connection's socket I/O runs on one of `ioThreads` (or on that same context when there
// are none). Beast stays inside Listener.cpp.

#include "server/transport/Connection.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

namespace srv {

class IoThreads;

// Trouble with the port itself rather than with one connection, reported once per episode:
// when accepting starts to fail (descriptors run out, say) and when it works again.
struct AcceptReport {
    bool failing = true;                   // false: accepting again
    std::string error;                     // the first error of the episode
    std::uint64_t attempts = 0;            // failed accepts in the episode so far
    std::chrono::milliseconds retryIn{0};  // failing: the wait before the next attempt
    std::chrono::milliseconds duration{0}; // accepting again: how long it failed
};

struct ListenerOptions {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0;
    std::size_t maxFrameBytes = 64 * 1024;
    int maxConnectionsPerAddress = 16;
    std::chrono::milliseconds idleTimeout{15000};
    std::size_t maxQueuedBytes = 1 << 20;
    std::string tlsCertFile; // PEM files; both empty for plain ws/http
    std::string tlsKeyFile;
    // A failed accept waits this long before the next attempt, twice as long after each
    // further failure up to the cap; the next success ends the episode.
    std::chrono::milliseconds acceptRetryFirst{10};
    std::chrono::milliseconds acceptRetryCap{1000};
    // While fewer connections than this are open, a new one lives on the network thread
    // itself: its frames reach the service and the service's frames reach its socket without a
    // copy or a hand-off between threads, the cheapest way while the server is lightly loaded.
    // Connections beyond go to the I/O threads (when there are any), which spread the kernel's
    // share of the work over more cores.
    std::size_t connectionsOnNetworkThread = 512;
    std::function<void(const AcceptReport&)> onAcceptReport; // network thread; may be empty
};

// Answers GET `target` (path and query); called on the network thread.
using HttpHandler = std::function<HttpReply(std::string_view target)>;

class Listener {
public:
    Listener(boost::asio::io_context& io, IoThreads* ioThreads, ListenerOptions options,
             ConnectionHandler& handler, HttpHandler http);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds and starts accepting; false with `error` when the address, port or TLS files fail.
    bool Start(std::string& error);
    std::uint16_t Port() const;
    // Stops accepting and closes every connection ("server shutting down"). Network thread.
    void Stop();
    // A new limit of connections per remote address for what is accepted from now on (a
    // reload of the configuration); connections already open stay. Network thread.
    void SetMaxConnectionsPerAddress(int limit);

    struct Impl;

private:
    std::shared_ptr<Impl> m;
};

} // namespace srv
