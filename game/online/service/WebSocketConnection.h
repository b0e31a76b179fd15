#pragma once
// One client connection over WebSocket, plain or TLS: resolve, connect, (TLS handshake,)
// WebSocket handshake, then binary frames both ways on the connection's strand. A template
// over the stream; PlainConnection.cpp and TlsConnection.cpp each instantiate one kind, so
// this header is included by those two files only.
#include <utility>

#include "game/online/service/WebSocketShared.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>

namespace svc::transport {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

template <class Stream>
class WsConnection final : public ConnectionBase, public std::enable_shared_from_this<WsConnection<Stream>> {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    WsConnection(std::shared_ptr<NetworkThread> net, std::shared_ptr<Inbox> inbox, std::size_t maxFrame,
                 std::chrono::milliseconds idleTimeout)
        : m_Net(std::move(net)), m_Strand(asio::make_strand(m_Net->Io())), m_Inbox(std::move(inbox)),
          m_Resolver(m_Strand), m_Ws(m_Strand), m_MaxFrame(maxFrame), m_IdleTimeout(idleTimeout) {}
    WsConnection(std::shared_ptr<NetworkThread> net, std::shared_ptr<Inbox> inbox, std::size_t maxFrame,
                 std::chrono::milliseconds idleTimeout, std::shared_ptr<asio::ssl::context> ssl)
        : m_Net(std::move(net)), m_Strand(asio::make_strand(m_Net->Io())), m_Inbox(std::move(inbox)),
          m_Resolver(m_Strand), m_Ssl(ssl), m_Ws(m_Strand, *ssl), m_MaxFrame(maxFrame),
          m_IdleTimeout(idleTimeout) {}

    void Start(Url url) override {
        auto self = this->shared_from_this();
        asio::dispatch(m_Strand, [self, url = std::move(url)]() mutable {
            self->m_Url = std::move(url);
            self->m_Resolver.async_resolve(self->m_Url.host, self->m_Url.port,
                                           [self](beast::error_code ec, tcp::resolver::results_type results) {
                                               if (ec)
                                                   return self->Fail("cannot resolve " + self->m_Url.host +
                                                                     ": " + ec.message());
                                               self->OnResolved(results);
                                           });
        });
    }

    void Send(std::string frame) override {
        auto self = this->shared_from_this();
        // Posting keeps the order of calls made from one thread: a Send followed by Close queues
        // its frame before the closing flag is set.
        asio::post(m_Strand, [self, frame = std::move(frame)]() mutable {
            if (!self->m_Open || self->m_Done || self->m_Closing) return;
            self->m_Queue.push_back(std::move(frame));
            if (!self->m_Writing) self->DoWrite();
        });
    }

    void Close() override {
        auto self = this->shared_from_this();
        asio::post(m_Strand, [self] {
            if (self->m_Done || self->m_Closing) return;
            self->m_Closing = true;
            // Before the WebSocket handshake is done there is no session to close politely, so the
            // socket is shut at once. A pending connect or handshake then ends with an error, and
            // its call to Fail does nothing because the reason is already reported.
            if (!self->m_Open) {
                beast::get_lowest_layer(self->m_Ws).cancel();
                beast::error_code ignored;
                beast::get_lowest_layer(self->m_Ws).socket().close(ignored);
                return self->Fail("closed by the client");
            }
            // If a write is running, its handler starts the close once the queue is empty. With A
            // being written and B waiting, both go out first.
            if (!self->m_Writing) self->DoClose();
        });
    }

private:
    void OnResolved(const tcp::resolver::results_type& results) {
        auto self = this->shared_from_this();
        // One ten-second limit covers connecting to any of the resolved addresses and the TLS
        // handshake, as it is not renewed between them.
        beast::get_lowest_layer(m_Ws).expires_after(std::chrono::seconds(10));
        beast::get_lowest_layer(m_Ws).async_connect(results, [self](beast::error_code ec, tcp::endpoint) {
            if (ec)
                return self->Fail("cannot connect to " + self->m_Url.host + ":" + self->m_Url.port + ": " +
                                  ec.message());
            beast::error_code ignored;
            // Sends small frames at once instead of letting TCP gather them. A failure costs only
            // latency, so it is ignored.
            beast::get_lowest_layer(self->m_Ws).socket().set_option(tcp::no_delay(true), ignored);
            if constexpr (kTls) {
                // The server name must be set before the handshake, since it travels in the first
                // TLS message and lets a host with several certificates choose one.
                if (!SSL_set_tlsext_host_name(self->m_Ws.next_layer().native_handle(),
                                              self->m_Url.host.c_str()))
                    return self->Fail("TLS: cannot set the server name");
                // Ties the certificate to the host that was asked for, not merely to a known
                // authority.
                self->m_Ws.next_layer().set_verify_callback(
                    asio::ssl::host_name_verification(self->m_Url.host));
                self->m_Ws.next_layer().async_handshake(
                    asio::ssl::stream_base::client, [self](beast::error_code e) {
                        if (e) return self->Fail("TLS handshake failed: " + e.message());
                        self->Handshake();
                    });
            } else {
                self->Handshake();
            }
        });
    }

    void Handshake() {
        auto self = this->shared_from_this();
        beast::get_lowest_layer(m_Ws).expires_never();
        websocket::stream_base::timeout t{};
        t.handshake_timeout = std::chrono::seconds(10);
        t.idle_timeout = m_IdleTimeout;
        t.keep_alive_pings = true;
        m_Ws.set_option(t);
        m_Ws.read_message_max(m_MaxFrame);
        m_Ws.binary(true);
        m_Ws.auto_fragment(false);
        std::string host = m_Url.host + ":" + m_Url.port;
        m_Ws.async_handshake(host, m_Url.path, [self](beast::error_code ec) {
            if (ec) return self->Fail("WebSocket handshake failed: " + ec.message());
            self->m_Open = true;
            self->m_Inbox->Push(TransportEvent::Kind::Opened, {});
            if (self->m_Closing) return self->DoClose();
            if (!self->m_Queue.empty() && !self->m_Writing) self->DoWrite();
            self->DoRead();
        });
    }

    void DoRead() {
        auto self = this->shared_from_this();
        m_Ws.async_read(m_Buffer, [self](beast::error_code ec, std::size_t) {
            if (ec) {
                // The server sent a close frame. Its text is used if there is one; otherwise code
                // 1001 gives "closed by the server (code 1001)".
                if (ec == websocket::error::closed) {
                    auto reason = self->m_Ws.reason();
                    std::string text(reason.reason.data(), reason.reason.size());
                    return self->Fail(text.empty()
                                          ? "closed by the server (code " + std::to_string(reason.code) + ")"
                                          : "closed by the server: " + text);
                }
                return self->Fail(self->m_Closing ? "closed by the client"
                                                  : "connection lost: " + ec.message());
            }
            auto data = self->m_Buffer.cdata();
            // Text messages are dropped without an event, but their bytes are still consumed
            // below. Otherwise the next message would be appended to them.
            if (self->m_Ws.got_binary())
                self->m_Inbox->Push(TransportEvent::Kind::Frame,
                                    std::string(static_cast<const char*>(data.data()), data.size()));
            self->m_Buffer.consume(self->m_Buffer.size());
            self->DoRead();
        });
    }

    // Writes the front frame, and its handler continues until the queue is empty. The stream
    // allows one write at a time, which m_Writing enforces. The frame stays in the queue during
    // the write because the buffer only points at it, and adding to the back of a deque does not
    // move it.
    void DoWrite() {
        m_Writing = true;
        auto self = this->shared_from_this();
        m_Ws.async_write(asio::buffer(m_Queue.front()), [self](beast::error_code ec, std::size_t) {
            self->m_Writing = false;
            // Fail ran during this write and left the queue alone, so it is emptied here.
            if (self->m_Done) {
                self->m_Queue.clear();
                return;
            }
            self->m_Queue.pop_front();
            if (ec) return self->Fail("write failed: " + ec.message());
            if (!self->m_Queue.empty())
                self->DoWrite();
            else if (self->m_Closing)
                self->DoClose();
        });
    }

    void DoClose() {
        // Stays set for good, since no frame may be written after the close has begun.
        m_Writing = true;
        auto self = this->shared_from_this();
        // A server that never answers the close frame can delay the end by about three seconds.
        // The result does not matter: Fail reports the end either way.
        beast::get_lowest_layer(m_Ws).expires_after(std::chrono::seconds(3));
        m_Ws.async_close(websocket::close_code::normal,
                         [self](beast::error_code) { self->Fail("closed by the client"); });
    }

    // The first reason wins. Closing the socket makes other pending operations fail too, and
    // m_Done keeps them from pushing a second Closed event.
    void Fail(std::string reason) {
        if (m_Done) return;
        m_Done = true;
        if (!m_Writing) m_Queue.clear(); // a pending write still reads its frame
        beast::error_code ignored;
        beast::get_lowest_layer(m_Ws).socket().close(ignored);
        m_Inbox->Push(TransportEvent::Kind::Closed, std::move(reason));
    }

    std::shared_ptr<NetworkThread> m_Net;
    asio::strand<asio::io_context::executor_type> m_Strand;
    std::shared_ptr<Inbox> m_Inbox;
    tcp::resolver m_Resolver;
    std::shared_ptr<asio::ssl::context> m_Ssl; // before m_Ws: the stream uses it
    websocket::stream<Stream> m_Ws;
    std::size_t m_MaxFrame;
    std::chrono::milliseconds m_IdleTimeout;
    Url m_Url;
    beast::flat_buffer m_Buffer;
    std::deque<std::string> m_Queue;
    // Read and changed only on the strand. m_Closing means a close was requested, m_Done that
    // Closed has been reported.
    bool m_Open = false, m_Writing = false, m_Closing = false, m_Done = false;
};

} // namespace svc::transport
