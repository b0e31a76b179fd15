#pragma once
// The socket under the service client, as a small seam: the native build uses WebSocket
// over Boost.Beast on a shared network thread; a browser build will put the browser's
// WebSocket here. Whatever happens on the wire is queued and handed over in Poll, which
// the client calls from its per-frame Service() on the main thread: nothing here blocks
// and no callback runs on another thread.

#include <memory>
#include <string>
#include <vector>

namespace svc {

struct TransportEvent {
    enum class Kind { Opened, Frame, Closed };
    Kind kind = Kind::Frame;
    std::string data; // the frame's bytes, or why the connection closed
};

class Transport {
public:
    virtual ~Transport() = default;
    // Starts connecting to "ws://host:port/path" or "wss://…". One connection per transport.
    virtual void Connect(const std::string& url) = 0;
    // Queues one binary frame (dropped when not open).
    virtual void Send(std::string frame) = 0;
    // Closes normally; a Closed event follows.
    virtual void Close() = 0;
    // Appends every event since the last call to `out`, in order.
    virtual void Poll(std::vector<TransportEvent>& out) = 0;
};

struct TransportOptions {
    std::size_t maxFrameBytes = 64 * 1024;
    std::string caFile;     // PEM of the authorities to trust for wss (empty: the system's)
    bool verifyPeer = true; // never off outside tests of a self-signed server
    // A connection that hears nothing for this long (a ping is sent at half of it, and its
    // answer counts) is closed as lost.
    int disconnectTimeoutMs = 30000;
};

// WebSocket over Boost.Beast. All such transports share one network thread.
std::unique_ptr<Transport> MakeWebSocketTransport(const TransportOptions& options = {});

// Runs the shared network thread with `threads` threads; call before the first transport
// is made (the load program uses several). Later calls change nothing.
void SetNetworkThreads(int threads);

} // namespace svc
