#pragma once
// A tiny HTTP server on 127.0.0.1 for the web tests: one thread accepting, one per connection.
// Paths: /ok (200 "hello"), /empty (200, no body), /missing (404), /big (2 MiB),
// /slow (never answers until the server stops).

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    int Requests() const { return m_Requests; }

    // A port on 127.0.0.1 that nothing listens on (bound, then closed).
    static int ClosedPort();

private:
    void AcceptLoop();
    void Serve(int fd);

    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::atomic<int> m_Requests{0};
    std::thread m_Acceptor;
    std::mutex m_Mutex;
    std::vector<std::thread> m_Connections;
};
