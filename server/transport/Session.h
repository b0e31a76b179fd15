#pragma once
// One connection of the listener, plain or TLS: the HTTP request that opens it (a WebSocket
// upgrade or a GET for a web document), then binary frames both ways with a bounded send
// queue. A template over the stream; PlainSession.cpp and TlsSession.cpp each instantiate one
// kind, so this header is included by those two files only.
#include <utility>

#include "server/transport/ListenerImpl.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>

namespace srv::transport {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

// Unreliable frames are dropped once this many frames wait for a slow reader.
inline constexpr std::size_t kUnreliableQueueFrames = 32;
inline constexpr auto kHttpTimeout = std::chrono::seconds(10);
// A closing connection gets this long to deliver what is queued and its close frame.
inline constexpr auto kCloseTimeout = std::chrono::seconds(5);

inline std::string Truncated(std::string_view reason) {
    // A close frame's reason has room for 123 bytes; do not cut a UTF-8 sequence.
    std::size_t n = std::min<std::size_t>(reason.size(), 120);
    while (n > 0 && n < reason.size() && (static_cast<unsigned char>(reason[n]) & 0xc0) == 0x80)
        --n;
    return std::string(reason.substr(0, n));
}

template <class Stream>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... Args>
    Session(std::shared_ptr<Listener::Impl> listener, std::uint64_t id, std::string address, Socket socket,
            Args&&... args)
        : m_L(std::move(listener)), m_Id(id), m_Address(std::move(address)), m_Timer(socket.get_executor()),
          m_IdleTimer(socket.get_executor()), m_Ws(std::move(socket), std::forward<Args>(args)...),
          m_OnNetworkThread(&m_Timer.get_executor().context() == &m_L->io) {}

    // Network thread: the rest of the connection's life runs on its socket's thread.
    void Start() override {
        auto self = this->shared_from_this();
        asio::post(m_Ws.get_executor(), [self] { self->Begin(); });
    }

    // Send, Close and Shutdown are called on the network thread; the socket's own thread
    // carries them out in the order they were called.
    void Send(std::shared_ptr<const std::string> frame, bool reliable) override {
        if (m_CloseRequested) return;
        if (OnNetworkThread()) return Queue(std::move(frame), reliable);
        auto self = this->shared_from_this();
        asio::post(m_Ws.get_executor(), [self, frame = std::move(frame), reliable]() mutable {
            self->Queue(std::move(frame), reliable);
        });
    }

    void Close(std::string_view reason) override {
        m_CloseRequested = true;
        auto self = this->shared_from_this();
        asio::post(m_Ws.get_executor(), [self, reason = std::string(reason)] {
            self->CloseWith(websocket::close_code::policy_error, reason);
        });
    }

    void Shutdown() override {
        m_CloseRequested = true;
        auto self = this->shared_from_this();
        asio::post(m_Ws.get_executor(),
                   [self] { self->CloseWith(websocket::close_code::going_away, "server shutting down"); });
    }

    std::uint64_t Id() const override { return m_Id; }
    const std::string& RemoteAddress() const override { return m_Address; }

private:
    static constexpr bool kTls = !std::is_same_v<Stream, Socket>;

    // Runs `f` on the network thread.
    template <class F> void ToService(F&& f) { asio::post(m_L->io, std::forward<F>(f)); }
    // Whether the socket lives on the network thread itself (see ListenerOptions): then the
    // service is called in place and its frames are queued in place.
    bool OnNetworkThread() const { return m_OnNetworkThread; }

    void Begin() {
        auto self = this->shared_from_this();
        if constexpr (kTls) {
            ArmTimer(kHttpTimeout);
            m_Ws.next_layer().async_handshake(asio::ssl::stream_base::server, [self](beast::error_code ec) {
                if (ec) return self->Finish("TLS handshake failed: " + ec.message());
                self->ReadRequest();
            });
        } else {
            ReadRequest();
        }
    }

    void Queue(std::shared_ptr<const std::string> frame, bool reliable) {
        if (!m_Open || m_Finished || m_Closing) return;
        if (!reliable && m_Queue.size() >= kUnreliableQueueFrames) return;
        m_QueuedBytes += frame->size();
        if (m_QueuedBytes > m_L->opt.maxQueuedBytes) {
            // A reader this far behind may never take the frame being written: a close frame
            // would queue behind it for ever. Drop the connection at once, discarding what the
            // kernel still holds for it, so the service sees it gone like any lost connection.
            beast::error_code ignored;
            Lowest().set_option(asio::socket_base::linger(true, 0), ignored);
            Finish("send queue overflow: more than " + std::to_string(m_L->opt.maxQueuedBytes) +
                   " bytes waiting for a slow reader");
            return;
        }
        m_Queue.push_back(std::move(frame));
        if (!m_Writing) DoWrite();
    }

    Socket& Lowest() { return beast::get_lowest_layer(m_Ws); }
    // Until the WebSocket handshake is done, a connection has kHttpTimeout to get there.
    void ArmTimer(std::chrono::steady_clock::duration d) {
        m_Timer.expires_after(d);
        std::weak_ptr<Session> weak = this->shared_from_this();
        m_Timer.async_wait([weak](beast::error_code ec) {
            if (ec) return;
            if (auto self = weak.lock()) {
                beast::error_code ignored;
                self->Lowest().close(ignored);
            }
        });
    }
    void DisarmTimer() { m_Timer.cancel(); }

    void ReadRequest() {
        m_Parser.emplace();
        m_Parser->header_limit(8 * 1024);
        m_Parser->body_limit(4 * 1024);
        if constexpr (!kTls) ArmTimer(kHttpTimeout);
        auto self = this->shared_from_this();
        http::async_read(m_Ws.next_layer(), m_Buffer, *m_Parser, [self](beast::error_code ec, std::size_t) {
            if (ec) return self->Finish("bad HTTP request: " + ec.message());
            self->OnRequest(self->m_Parser->release());
        });
    }

    void OnRequest(http::request<http::string_body> req) {
        auto self = this->shared_from_this();
        if (websocket::is_upgrade(req)) {
            DisarmTimer();
            // The idle time-out is this session's own (WatchIdle): the stream's would move a
            // timer on every frame read.
            websocket::stream_base::timeout t{};
            t.handshake_timeout = std::chrono::seconds(10);
            t.idle_timeout = websocket::stream_base::none();
            t.keep_alive_pings = false;
            m_Ws.set_option(t);
            m_Ws.control_callback([this](websocket::frame_type, beast::string_view) { m_Heard = true; });
            m_Ws.read_message_max(m_L->opt.maxFrameBytes);
            m_Ws.binary(true);
            m_Ws.auto_fragment(false);
            m_Ws.async_accept(req, [self](beast::error_code ec) {
                if (ec) return self->Finish("WebSocket handshake failed: " + ec.message());
                self->m_Open = true;
                self->m_Heard = true;
                self->WatchIdle();
                if (self->OnNetworkThread())
                    self->m_L->handler.OnOpen(self);
                else
                    self->ToService([self] { self->m_L->handler.OnOpen(self); });
                if (!self->m_Finished) self->DoRead();
            });
            return;
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head) {
            Reply(req.version(), req.method(), std::nullopt);
            return;
        }
        // The documents are read on the network thread, like everything else of the service.
        ToService([self, version = req.version(), method = req.method(), target = std::string(req.target())] {
            HttpReply reply = self->m_L->httpHandler ? self->m_L->httpHandler(target) : HttpReply{};
            asio::post(self->m_Ws.get_executor(),
                       [self, version, method, reply = std::move(reply)]() mutable {
                           self->Reply(version, method, std::move(reply));
                       });
        });
    }

    // `reply` is empty for a method other than GET and HEAD.
    void Reply(unsigned version, http::verb method, std::optional<HttpReply> reply) {
        auto self = this->shared_from_this();
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(version);
        res->keep_alive(false);
        res->set(http::field::server, "billiards-server");
        if (!reply) {
            res->result(http::status::method_not_allowed);
            res->set(http::field::allow, "GET, HEAD");
            res->set(http::field::content_type, "text/plain; charset=utf-8");
            res->body() = "only GET is served here\n";
        } else {
            res->result(static_cast<http::status>(reply->status));
            res->set(http::field::content_type, reply->contentType);
            res->set(http::field::cache_control, "no-store");
            if (method == http::verb::get)
                res->body() = std::move(reply->body);
            else
                res->content_length(reply->body.size());
        }
        if (method == http::verb::get || res->result() != http::status::ok) res->prepare_payload();
        http::async_write(m_Ws.next_layer(), *res, [self, res](beast::error_code, std::size_t) {
            beast::error_code ignored;
            self->Lowest().shutdown(tcp::socket::shutdown_send, ignored);
            self->Finish("http request served");
        });
    }

    // The idle time-out, checked every half of it rather than moved on every frame: a
    // connection that sent nothing (no frame, no ping answer) for half the time is pinged, and
    // one still silent half the time later is dropped.
    void WatchIdle() {
        m_IdleTimer.expires_after(m_L->opt.idleTimeout / 2);
        std::weak_ptr<Session> weak = this->shared_from_this();
        m_IdleTimer.async_wait([weak](beast::error_code ec) {
            auto self = weak.lock();
            if (ec || !self || self->m_Finished) return;
            self->OnIdleCheck();
        });
    }

    void OnIdleCheck() {
        if (m_Heard) {
            m_Heard = false;
            m_Pinged = false;
        } else if (!m_Pinged) {
            m_Pinged = true;
            if (!m_Closing && !m_Pinging) {
                m_Pinging = true;
                auto self = this->shared_from_this();
                m_Ws.async_ping({}, [self](beast::error_code) {
                    self->m_Pinging = false;
                    // A close asked for while the ping was under way goes now.
                    if (self->m_Closing && !self->m_Writing && !self->m_Finished) self->DoClose();
                });
            }
        } else {
            m_IdleTimedOut = true;
            beast::error_code ignored;
            Lowest().close(ignored); // the read under way ends, and with it the connection
            return;
        }
        WatchIdle();
    }

    void DoRead() {
        auto self = this->shared_from_this();
        m_Ws.async_read(m_ReadBuf, [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec) {
            if (m_IdleTimedOut) return Finish("idle time-out");
            if (ec == websocket::error::closed)
                return Finish(m_Closing ? m_CloseReason : "closed by the client");
            if (ec == websocket::error::message_too_big)
                return Finish("frame larger than " + std::to_string(m_L->opt.maxFrameBytes) + " bytes");
            if (ec == beast::error::timeout) return Finish("idle time-out");
            return Finish(m_Closing ? m_CloseReason : "connection lost: " + ec.message());
        }
        m_Heard = true;
        if (!m_Ws.got_binary()) {
            m_ReadBuf.consume(m_ReadBuf.size());
            Close("text frames are not accepted; send binary frames");
        } else if (!m_Closing && OnNetworkThread()) {
            // On the network thread: the service reads the frame where it lies.
            auto data = m_ReadBuf.cdata();
            auto self = this->shared_from_this(); // the service may drop its handle meanwhile
            if (!m_CloseRequested)
                m_L->handler.OnFrame(*this,
                                     std::string_view(static_cast<const char*>(data.data()), data.size()));
            m_ReadBuf.consume(m_ReadBuf.size());
        } else if (!m_Closing) {
            auto data = m_ReadBuf.cdata();
            std::string frame(static_cast<const char*>(data.data()), data.size());
            m_ReadBuf.consume(m_ReadBuf.size());
            // A frame that arrives after the service closed this connection is not its business.
            auto self = this->shared_from_this();
            ToService([self, frame = std::move(frame)] {
                if (!self->m_CloseRequested) self->m_L->handler.OnFrame(*self, frame);
            });
        } else {
            m_ReadBuf.consume(m_ReadBuf.size());
        }
        if (!m_Finished) DoRead();
    }

    void DoWrite() {
        m_Writing = true;
        auto self = this->shared_from_this();
        m_Ws.async_write(asio::buffer(*m_Queue.front()), [self](beast::error_code ec, std::size_t) {
            self->m_Writing = false;
            if (self->m_Finished) {
                // The frame stayed queued while the write was pending; now it may go.
                self->m_Queue.clear();
                return;
            }
            self->m_QueuedBytes -= self->m_Queue.front()->size();
            self->m_Queue.pop_front();
            if (ec)
                return self->Finish(self->m_Closing ? self->m_CloseReason : "write failed: " + ec.message());
            if (!self->m_Queue.empty())
                self->DoWrite();
            else if (self->m_Closing && !self->m_Pinging)
                self->DoClose();
        });
    }

    void CloseWith(websocket::close_code code, std::string_view reason) {
        if (m_Finished || m_Closing) return;
        m_Closing = true;
        m_CloseCode = code;
        m_CloseReason = Truncated(reason);
        if (!m_Open) {
            beast::error_code ignored;
            Lowest().close(ignored);
            return;
        }
        if (!m_Writing && !m_Pinging) {
            DoClose();
            return;
        }
        // The close frame waits for the write or ping under way; a peer that stops reading must not
        // hold the connection open past the close's deadline.
        ArmTimer(kCloseTimeout);
    }

    void DoClose() {
        m_Writing = true; // the close frame is a write: nothing else may start
        ArmTimer(kCloseTimeout);
        auto self = this->shared_from_this();
        m_Ws.async_close(websocket::close_reason(m_CloseCode, m_CloseReason),
                         [self](beast::error_code) { self->Finish(self->m_CloseReason); });
    }

    void Finish(std::string reason) {
        if (m_Finished) return;
        m_Finished = true;
        if (!m_Writing) m_Queue.clear(); // a pending write still reads its frame
        m_QueuedBytes = 0;
        DisarmTimer();
        m_IdleTimer.cancel();
        beast::error_code ignored;
        Lowest().close(ignored);
        auto self = this->shared_from_this();
        ToService([self, open = m_Open, reason = std::move(reason)] {
            if (open) self->m_L->handler.OnClose(*self, reason);
            self->m_L->Forget(self->m_Id, self->m_Address);
        });
    }

    std::shared_ptr<Listener::Impl> m_L;
    std::uint64_t m_Id;
    std::string m_Address;
    asio::steady_timer m_Timer;
    asio::steady_timer m_IdleTimer;
    websocket::stream<Stream> m_Ws;
    beast::flat_buffer m_Buffer;
    beast::flat_buffer m_ReadBuf;
    std::optional<http::request_parser<http::string_body>> m_Parser;
    std::deque<std::shared_ptr<const std::string>> m_Queue;
    std::size_t m_QueuedBytes = 0;
    bool m_Open = false;
    bool m_Writing = false;
    bool m_Closing = false;
    bool m_Finished = false;
    bool m_CloseRequested = false; // network thread only: Close or Shutdown was called
    bool m_Heard = false;          // a frame (data or control) came since the last idle check
    bool m_Pinged = false;         // the last idle check found the peer silent and pinged it
    bool m_Pinging = false;        // a ping is being written: a close frame waits for it
    bool m_IdleTimedOut = false;
    websocket::close_code m_CloseCode = websocket::close_code::policy_error;
    std::string m_CloseReason;
    const bool m_OnNetworkThread;
};

} // namespace srv::transport
