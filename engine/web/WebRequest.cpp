#include "engine/web/WebRequest.h"

namespace eng {

void WebRequest::Complete(WebResponse response) {
    if (m_Done || m_Cancelled) return;
    m_Response = std::move(response);
    m_Done = true;
    if (m_Def.onDone) {
        // Move the callback out first: it may drop the last reference to this request.
        auto onDone = std::move(m_Def.onDone);
        onDone(m_Response);
    }
}

} // namespace eng
