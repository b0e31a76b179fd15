#pragma once
// One WebSocket connection as the service sees it. The transport owns the socket; the
// service holds this handle and is called on the server's network thread only, so neither
// side locks.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace srv {

class Connection {
public:
    virtual ~Connection() = default;
    // Queues one binary frame. An unreliable frame is dropped when the peer is already
    // behind; a peer too far behind is disconnected.
    virtual void Send(std::shared_ptr<const std::string> frame, bool reliable = true) = 0;
    // Sends what is queued, then closes with a policy-violation close frame naming `reason`;
    // a peer that takes neither within a few seconds has its socket closed.
    virtual void Close(std::string_view reason) = 0;
    virtual std::uint64_t Id() const = 0;
    virtual const std::string& RemoteAddress() const = 0;
};

class ConnectionHandler {
public:
    virtual ~ConnectionHandler() = default;
    virtual void OnOpen(const std::shared_ptr<Connection>& connection) = 0;
    virtual void OnFrame(Connection& connection, std::string_view frame) = 0;
    // Called once per opened connection, whatever ended it.
    virtual void OnClose(Connection& connection, std::string_view reason) = 0;
};

struct HttpReply {
    int status = 404;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

} // namespace srv
