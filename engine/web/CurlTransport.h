#pragma once
// The native web transport: libcurl's multi interface, advanced by Poll on the main thread. Name
// look-ups run on curl's own resolver threads, so nothing here blocks the frame.

#include <memory>

#include "engine/web/WebTransport.h"

namespace eng {

class CurlTransport final : public WebTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void Start(WebRequestPtr request) override;
    void Poll() override;
    std::size_t Pending() const override;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace eng
