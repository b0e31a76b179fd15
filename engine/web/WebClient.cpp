/*
 * Wraps a description in a shared request and starts it on the transport, by default the curl one;
 * later polls complete it.
 */
#include "engine/web/WebClient.h"

#include "engine/web/CurlTransport.h"

namespace eng {

WebClient::WebClient() : WebClient(std::make_unique<CurlTransport>()) {}

WebClient::WebClient(std::unique_ptr<WebTransport> transport) : m_Transport(std::move(transport)) {}

WebRequestPtr WebClient::Get(WebRequestDef def) {
    auto request = std::make_shared<WebRequest>(std::move(def));
    m_Transport->Start(request);
    return request;
}

} // namespace eng
