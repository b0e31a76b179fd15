// The WebSocket connection over TLS (wss://): one of the two Beast files of the service client.
#include "game/online/service/WebSocketConnection.h"

namespace svc::transport {

std::shared_ptr<ConnectionBase> MakeTlsConnection(std::shared_ptr<NetworkThread> net,
                                                  std::shared_ptr<Inbox> inbox, std::size_t maxFrame,
                                                  std::chrono::milliseconds idleTimeout,
                                                  std::shared_ptr<asio::ssl::context> ssl) {
    return std::make_shared<WsConnection<beast::ssl_stream<beast::tcp_stream>>>(
        std::move(net), std::move(inbox), maxFrame, idleTimeout, std::move(ssl));
}

} // namespace svc::transport
