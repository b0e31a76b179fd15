// WebSocket and HTTP sessions over TLS (wss://, https://): one of the two Beast files of the server.
#include "server/transport/Session.h"

namespace srv::transport {

std::shared_ptr<SessionBase> MakeTlsSession(std::shared_ptr<Listener::Impl> listener, std::uint64_t id,
                                            std::string address, Socket socket, asio::ssl::context& ssl) {
    return std::make_shared<Session<beast::ssl_stream<Socket>>>(std::move(listener), id, std::move(address),
                                                                std::move(socket), ssl);
}

} // namespace srv::transport
