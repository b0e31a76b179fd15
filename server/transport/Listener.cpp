// The listener: binds the port, accepts connections and hands each to a plain or a TLS
// session (PlainSession.cpp, TlsSession.cpp: the server's Beast code, kept out of this file).
#include <utility>

#include "server/transport/ListenerImpl.h"

#include "server/transport/IoThreads.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/socket_base.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace srv {

void Listener::Impl::Accept() {
    auto self = shared_from_this();
    asio::io_context& home =
        ioThreads && sessions.size() >= opt.connectionsOnNetworkThread ? ioThreads->Next() : io;
    acceptor.async_accept(home, [self](boost::system::error_code ec, Socket socket) {
        if (self->stopped) return;
        if (ec) return self->AcceptFailed(ec);
        self->AcceptWorked();
        boost::system::error_code e2;
        auto remote = socket.remote_endpoint(e2);
        std::string address = e2 ? std::string("?") : remote.address().to_string();
        int& count = self->perAddress[address];
        if (count >= self->opt.maxConnectionsPerAddress) {
            // Over the limit for this address: refuse before reading a byte.
            socket.close(e2);
            if (count == 0) self->perAddress.erase(address);
        } else {
            ++count;
            socket.set_option(tcp::no_delay(true), e2);
            std::uint64_t id = self->nextId++;
            std::shared_ptr<transport::SessionBase> session =
                self->ssl ? transport::MakeTlsSession(self, id, address, std::move(socket), *self->ssl)
                          : transport::MakePlainSession(self, id, address, std::move(socket));
            self->sessions[id] = session;
            session->Start();
        }
        self->Accept();
    });
}

void Listener::Impl::AcceptFailed(const boost::system::error_code& ec) {
    if (failedAccepts++ == 0) {
        failingSince = std::chrono::steady_clock::now();
        firstAcceptError = ec.message();
        acceptWait = opt.acceptRetryFirst;
        if (opt.onAcceptReport)
            opt.onAcceptReport(AcceptReport{
                .failing = true, .error = firstAcceptError, .attempts = 1, .retryIn = acceptWait});
    } else {
        // With the default options the waits are 10, 20, 40, 80, 160, 320, 640 and then 1000 ms.
        acceptWait = std::min(acceptWait * 2, opt.acceptRetryCap);
    }
    acceptRetry.expires_after(acceptWait);
    acceptRetry.async_wait([self = shared_from_this()](boost::system::error_code timerError) {
        // A cancelled wait arrives with an error. `stopped` covers a timer that had already
        // expired when cancel was called.
        if (timerError || self->stopped) return;
        self->Accept();
    });
}

void Listener::Impl::AcceptWorked() {
    if (failedAccepts == 0) return;
    auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          failingSince);
    if (opt.onAcceptReport)
        opt.onAcceptReport(AcceptReport{
            .failing = false, .error = firstAcceptError, .attempts = failedAccepts, .duration = duration});
    // Reset only after the report, which needs the count. The next failure then opens a new
    // episode.
    failedAccepts = 0;
}

Listener::Listener(asio::io_context& io, IoThreads* ioThreads, ListenerOptions options,
                   ConnectionHandler& handler, HttpHandler http)
    : m(std::make_shared<Impl>(io, ioThreads, std::move(options), handler, std::move(http))) {}

// Unlike Stop, this does not shut the sessions down. They share ownership of the Impl and may
// outlive the Listener.
Listener::~Listener() {
    m->stopped = true;
    boost::system::error_code ignored;
    m->acceptor.close(ignored);
    m->acceptRetry.cancel();
}

bool Listener::Start(std::string& error) {
    boost::system::error_code ec;
    auto address = asio::ip::make_address(m->opt.bindAddress, ec);
    if (ec) {
        error = "bad bind address " + m->opt.bindAddress;
        return false;
    }
    // The certificate path alone decides on TLS. Once `ssl` is set, Accept makes TLS sessions for
    // every connection.
    if (!m->opt.tlsCertFile.empty()) {
        // OpenSSL's own messages name neither the file nor the system's reason.
        for (const auto& [what, file] :
             {std::pair{"certificate", &m->opt.tlsCertFile}, std::pair{"key", &m->opt.tlsKeyFile}}) {
            std::FILE* f = std::fopen(file->c_str(), "rb");
            if (!f) {
                error = std::string("cannot read TLS ") + what + " " + *file + ": " + std::strerror(errno);
                return false;
            }
            std::fclose(f);
        }
        try {
            m->ssl.emplace(asio::ssl::context::tls_server);
            m->ssl->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
            m->ssl->use_certificate_chain_file(m->opt.tlsCertFile);
            m->ssl->use_private_key_file(m->opt.tlsKeyFile, asio::ssl::context::pem);
        } catch (const std::exception& e) {
            error = "TLS certificate " + m->opt.tlsCertFile + " or key " + m->opt.tlsKeyFile +
                    " unusable: " + std::string(e.what());
            // Accept tests `ssl` to choose the session kind, so a half-configured context must not
            // stay behind.
            m->ssl.reset();
            return false;
        }
    }
    tcp::endpoint endpoint(address, m->opt.port);
    m->acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the one before succeeded, so `ec` keeps the first failure. The option
    // has to be set before bind to have an effect on it.
    if (!ec) m->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) m->acceptor.bind(endpoint, ec);
    if (!ec) m->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + m->opt.bindAddress + ":" + std::to_string(m->opt.port) + ": " +
                ec.message();
        return false;
    }
    m->Accept();
    return true;
}

// Gives the port really bound, which matters when the options ask for port 0 and the system picks
// one. Returns 0 while the acceptor is not open.
std::uint16_t Listener::Port() const {
    boost::system::error_code ec;
    auto ep = m->acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void Listener::SetMaxConnectionsPerAddress(int limit) {
    m->opt.maxConnectionsPerAddress = limit;
}

void Listener::Stop() {
    m->stopped = true;
    boost::system::error_code ignored;
    m->acceptor.close(ignored);
    m->acceptRetry.cancel();
    // Walks a copy, so that an erase by Forget cannot invalidate the iteration. Sessions already
    // gone fail to lock and are skipped.
    auto sessions = m->sessions;
    for (auto& [id, weak] : sessions)
        if (auto s = weak.lock()) s->Shutdown();
}

} // namespace srv
