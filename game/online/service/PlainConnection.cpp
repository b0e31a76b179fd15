// The plain WebSocket connection (ws://): one of the two Beast files of the service client.
#include "game/online/service/WebSocketConnection.h"

namespace svc::transport {

std::shared_ptr<ConnectionBase> MakePlainConnection(std::shared_ptr<NetworkThread> net,
                                                    std::shared_ptr<Inbox> inbox, std::size_t maxFrame,
                                                    std::chrono::milliseconds idleTimeout) {
    return std::make_shared<WsConnection<beast::tcp_stream>>(std::move(net), std::move(inbox), maxFrame,
                                                             idleTimeout);
}

} // namespace svc::transport
