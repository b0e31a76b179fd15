#pragma once
// One HTTP GET in flight and, once done, its answer. Requests are started by a WebClient and
// completed only inside WebClient::Poll on the main thread, so the game reads them without locks.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct WebResponse {
    bool m_Received = false; // an HTTP answer arrived (any status)
    int m_Status = 0;        // the HTTP status; 0 without an answer
    std::string m_Body;
    std::string m_Error; // why there is no usable answer; empty on success

    // An answer with a 2xx status.
    bool Succeeded() const { return m_Received && m_Status >= 200 && m_Status < 300; }
};

// Description of a GET, Box2D-def style: WebClient::Get({.url = …, .timeoutSeconds = 3}).
struct WebRequestDef {
    std::string url;
    double timeoutSeconds = 10;                       // the whole request, connection included
    std::size_t maxBodyBytes = 1 << 20;               // a longer answer fails rather than filling memory
    std::function<void(const WebResponse&)> onDone{}; // called once, in WebClient::Poll
};

class WebRequest {
public:
    explicit WebRequest(WebRequestDef def) : m_Def(std::move(def)) {}

    const WebRequestDef& Def() const { return m_Def; }
    bool IsDone() const { return m_Done; }
    bool IsCancelled() const { return m_Cancelled; }
    // Valid once IsDone().
    const WebResponse& Response() const { return m_Response; }

    // The request is dropped at the next poll; its callback never runs. Safe on a done request.
    void Cancel() { m_Cancelled = true; }

    // For transports: records the answer and runs the callback (main thread, inside Poll).
    void Complete(WebResponse response);

private:
    WebRequestDef m_Def;
    WebResponse m_Response;
    bool m_Done = false;
    bool m_Cancelled = false;
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

} // namespace eng
