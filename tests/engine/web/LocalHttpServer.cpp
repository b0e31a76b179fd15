/*
 * Serves fixed answers over real loopback sockets. The constructor binds a port and starts the
 * accepting thread, which hands each connection to a thread running Serve; that reads one request,
 * answers by path and closes. Waits are short and check m_Stopping, so the destructor can end
 * every thread by setting that flag and joining.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

int BindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one it chose.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has hung up into an error return, where SIGPIPE would end the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::string Answer(int status, const char* reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    m_Listen = BindLoopback(m_Port);
    ::listen(m_Listen, 16);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    m_Stopping = true;
    // The acceptor is joined first so that no connection thread can be added while the list is
    // being joined. Serve never takes m_Mutex, so holding it here cannot block those threads.
    m_Acceptor.join();
    ::close(m_Listen);
    std::lock_guard lock(m_Mutex);
    for (std::thread& t : m_Connections)
        t.join();
}

int LocalHttpServer::ClosedPort() {
    int port = 0;
    int fd = BindLoopback(port);
    ::close(fd);
    return port;
}

void LocalHttpServer::AcceptLoop() {
    while (!m_Stopping) {
        pollfd p{m_Listen, POLLIN, 0};
        // Waking every 20 ms lets the loop notice m_Stopping even when no client connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(m_Listen, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(m_Mutex);
        m_Connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void LocalHttpServer::Serve(int fd) {
    std::string request;
    char buffer[1024];
    // A request may arrive in pieces; the blank line marks the end of its headers.
    while (request.find("\r\n\r\n") == std::string::npos && !m_Stopping) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    ++m_Requests;
    const size_t start = request.find(' ') + 1;
    // For "GET /ok HTTP/1.1", start is 4 and the next space is at 7, which gives "/ok".
    const std::string path = request.substr(start, request.find(' ', start) - start);
    if (path == "/ok")
        SendAll(fd, Answer(200, "OK", "hello"));
    else if (path == "/empty")
        SendAll(fd, Answer(200, "OK", ""));
    else if (path == "/big")
        SendAll(fd, Answer(200, "OK", std::string(2 << 20, 'x')));
    else if (path == "/slow") {
        while (!m_Stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else
        SendAll(fd, Answer(404, "Not Found", "nope"));
    ::close(fd);
}
