// Plain WebSocket and HTTP sessions (ws://, http://): one of the two Beast files of the server.
#include "server/transport/Session.h"

namespace srv::transport {

std::shared_ptr<SessionBase> MakePlainSession(std::shared_ptr<Listener::Impl> listener, std::uint64_t id,
                                              std::string address, Socket socket) {
    return std::make_shared<Session<Socket>>(std::move(listener), id, std::move(address), std::move(socket));
}

} // namespace srv::transport
