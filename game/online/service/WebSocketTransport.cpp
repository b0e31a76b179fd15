// The client side of the wire: the service client's WebSocket transport. It parses the
// address, sets up TLS and hands the socket work to a plain or a TLS connection
// (PlainConnection.cpp, TlsConnection.cpp: the game library's Beast code, kept out of this file).
#include <utility>

#include "game/online/service/WebSocketShared.h"

#include <boost/asio/ssl/context.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>

namespace svc::transport {
namespace {

std::atomic<int> g_Threads{1};

std::optional<Url> ParseUrl(const std::string& text) {
    Url u;
    std::string rest;
    if (text.rfind("ws://", 0) == 0) {
        rest = text.substr(5);
    } else if (text.rfind("wss://", 0) == 0) {
        u.tls = true;
        rest = text.substr(6);
    } else {
        return std::nullopt;
    }
    auto slash = rest.find('/');
    std::string hostport = rest.substr(0, slash);
    u.path = slash == std::string::npos ? "/" : rest.substr(slash);
    // A bracketed IPv6 host has colons of its own, so the port is looked for only after the
    // closing bracket, and the brackets are left out of the host.
    if (!hostport.empty() && hostport[0] == '[') {
        auto close = hostport.find(']');
        if (close == std::string::npos) return std::nullopt;
        u.host = hostport.substr(1, close - 1);
        if (close + 1 < hostport.size() && hostport[close + 1] == ':') u.port = hostport.substr(close + 2);
    } else {
        auto colon = hostport.rfind(':');
        u.host = hostport.substr(0, colon);
        if (colon != std::string::npos) u.port = hostport.substr(colon + 1);
    }
    if (u.port.empty()) u.port = u.tls ? "443" : "80";
    if (u.host.empty()) return std::nullopt;
    return u;
}

class WebSocketTransport final : public Transport {
public:
    explicit WebSocketTransport(TransportOptions options)
        : m_Options(std::move(options)), m_Net(NetworkThread::Get()), m_Inbox(std::make_shared<Inbox>()) {}
    ~WebSocketTransport() override {
        if (m_Connection) m_Connection->Close();
    }

    void Connect(const std::string& url) override {
        if (m_Connection || m_Failed) return;
        auto parsed = ParseUrl(url);
        if (!parsed) {
            m_Failed = true;
            m_Inbox->Push(TransportEvent::Kind::Closed, "not a ws:// or wss:// address: " + url);
            return;
        }
        if (parsed->tls) {
            try {
                m_Ssl = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
                m_Ssl->set_options(asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                                   asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
                if (m_Options.caFile.empty())
                    m_Ssl->set_default_verify_paths();
                else
                    m_Ssl->load_verify_file(m_Options.caFile);
                m_Ssl->set_verify_mode(m_Options.verifyPeer ? asio::ssl::verify_peer
                                                            : asio::ssl::verify_none);
            } catch (const std::exception& e) {
                m_Failed = true;
                m_Inbox->Push(TransportEvent::Kind::Closed, std::string("TLS set-up failed: ") + e.what());
                return;
            }
            m_Connection = MakeTlsConnection(m_Net, m_Inbox, m_Options.maxFrameBytes, IdleTimeout(), m_Ssl);
        } else {
            m_Connection = MakePlainConnection(m_Net, m_Inbox, m_Options.maxFrameBytes, IdleTimeout());
        }
        m_Connection->Start(*parsed);
    }

    // A frame sent before Connect, or after a failed one, is dropped without an event.
    void Send(std::string frame) override {
        if (m_Connection) m_Connection->Send(std::move(frame));
    }
    void Close() override {
        if (m_Connection) m_Connection->Close();
    }
    void Poll(std::vector<TransportEvent>& out) override { m_Inbox->Drain(out); }

private:
    std::chrono::milliseconds IdleTimeout() const {
        return std::chrono::milliseconds(std::max(m_Options.disconnectTimeoutMs, 1000));
    }

    TransportOptions m_Options;
    std::shared_ptr<NetworkThread> m_Net;
    std::shared_ptr<Inbox> m_Inbox;
    std::shared_ptr<asio::ssl::context> m_Ssl;
    std::shared_ptr<ConnectionBase> m_Connection;
    bool m_Failed = false;
};

} // namespace

// The static is initialised once even if several threads arrive together. At least one thread is
// needed, or nothing would run the io_context.
std::shared_ptr<NetworkThread> NetworkThread::Get() {
    static std::shared_ptr<NetworkThread> thread =
        std::make_shared<NetworkThread>(std::max(1, g_Threads.load()));
    return thread;
}

} // namespace svc::transport

namespace svc {

std::unique_ptr<Transport> MakeWebSocketTransport(const TransportOptions& options) {
    return std::make_unique<transport::WebSocketTransport>(options);
}

// Takes effect only before the first transport is made, because Get reads the value once; 0 or
// less then gives one thread.
void SetNetworkThreads(int threads) {
    transport::g_Threads = threads;
}

} // namespace svc
