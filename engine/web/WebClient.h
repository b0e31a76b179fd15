#pragma once
// HTTP GET with a time-out, answered on the main thread: the game calls Get, the frame loop calls
// Poll, and each request completes (callback and IsDone) inside a Poll. A request whose owner
// goes away is cancelled through its handle.

#include <memory>

#include "engine/web/WebTransport.h"

namespace eng {

class WebClient {
public:
    // The native transport (libcurl).
    WebClient();
    explicit WebClient(std::unique_ptr<WebTransport> transport);

    WebRequestPtr Get(WebRequestDef def);
    void Poll() { m_Transport->Poll(); }
    std::size_t Pending() const { return m_Transport->Pending(); }

private:
    std::unique_ptr<WebTransport> m_Transport;
};

} // namespace eng
