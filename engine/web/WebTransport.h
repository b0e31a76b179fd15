#pragma once
// The platform seam under WebClient: the native one drives libcurl from Poll; a browser build
// will put fetch() behind the same two calls. Neither call may block.

#include "engine/web/WebRequest.h"

namespace eng {

class WebTransport {
public:
    virtual ~WebTransport() = default;
    // Begins the request. Failures to start are reported through the request at the next Poll.
    virtual void Start(WebRequestPtr request) = 0;
    // Advances transfers and completes the finished ones (WebRequest::Complete); drops
    // cancelled ones. Called on the main thread.
    virtual void Poll() = 0;
    // Requests started and neither completed nor dropped yet.
    virtual std::size_t Pending() const = 0;
};

} // namespace eng
