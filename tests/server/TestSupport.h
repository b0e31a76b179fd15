#pragma once
// Helpers shared by the server tests: a real server on 127.0.0.1 and an ephemeral port
// with a fresh database of either backend, polling with a deadline, and a WebSocket client
// on a bare socket that reads only when asked (a peer that stops reading).
//
// PostgreSQL runs when BILLIARDS_TEST_POSTGRES holds a libpq connection string of a
// server where we may create databases (scripts/test.d/postgres.sh exports it); without
// it those cases skip with a message.

#include "server/Server.h"

#include "game/online/service/ServiceClient.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline const char* PostgresUrl() {
    const char* v = std::getenv("BILLIARDS_TEST_POSTGRES");
    return v && *v ? v : nullptr;
}

// Polls `done` (running `step` before each check) until it holds or `timeout` passes.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step = {},
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (step) step();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A database of its own for one test: a temporary folder for SQLite, or a new database on
// the PostgreSQL server, dropped afterwards.
class TestDatabase {
public:
    explicit TestDatabase(const std::string& backend) : m_Backend(backend) {
        static std::atomic<int> counter{0};
        std::string tag = std::to_string(getpid()) + "_" + std::to_string(counter++);
        m_Dir = std::filesystem::temp_directory_path() / ("billiards_test_" + tag);
        std::filesystem::create_directories(m_Dir);
        if (backend == "postgresql") {
            m_DbName = "billiards_test_" + tag;
            Admin("CREATE DATABASE " + m_DbName);
            m_Setting = std::string(PostgresUrl());
            // Point the connection string at the new database.
            m_Setting = m_Setting.find("://") != std::string::npos ? WithDatabaseUrl(m_Setting, m_DbName)
                                                                   : m_Setting + " dbname=" + m_DbName;
        } else {
            m_Setting = "sqlite:" + (m_Dir / "accounts.sqlite3").string();
        }
    }
    ~TestDatabase() {
        if (!m_DbName.empty()) Admin("DROP DATABASE IF EXISTS " + m_DbName + " WITH (FORCE)");
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    const std::string& Setting() const { return m_Setting; }
    std::string Dir() const { return m_Dir.string(); }

private:
    static std::string WithDatabaseUrl(const std::string& url, const std::string& db) {
        auto scheme = url.find("://") + 3;
        auto slash = url.find('/', scheme);
        auto query = url.find('?', scheme);
        std::string base = url.substr(0, std::min(slash, query));
        std::string rest = query == std::string::npos ? "" : url.substr(query);
        return base + "/" + db + rest;
    }
    void Admin(const std::string& sql) {
        PGconn* c = PQconnectdb(PostgresUrl());
        if (PQstatus(c) == CONNECTION_OK)
            PQclear(PQexec(c, sql.c_str()));
        else
            ADD_FAILURE() << "cannot reach PostgreSQL: " << PQerrorMessage(c);
        PQfinish(c);
    }
    std::string m_Backend;
    std::filesystem::path m_Dir;
    std::string m_DbName;
    std::string m_Setting;
};

// Skips the test (with a message) when the backend is not available here; fails it instead when
// BILLIARDS_REQUIRE_POSTGRES is set (the test command sets it: there a missing cluster is a fault).
#define SKIP_UNLESS_BACKEND(backend)                                                                         \
    do {                                                                                                     \
        if ((backend) == "postgresql" && !testsupport::PostgresUrl()) {                                      \
            if (std::getenv("BILLIARDS_REQUIRE_POSTGRES"))                                                   \
                FAIL() << "BILLIARDS_TEST_POSTGRES is not set, and the test command requires PostgreSQL";    \
            GTEST_SKIP() << "BILLIARDS_TEST_POSTGRES is not set: PostgreSQL cases skipped (./test sets it)"; \
        }                                                                                                    \
    } while (0)

// A server in the background on port 0.
class TestServer {
public:
    TestServer(const std::string& backend, const std::function<void(srv::ServerConfig&)>& adjust = {})
        : m_Db(backend), m_Log([this](const std::string& line) {
              std::lock_guard lock(m_LinesMutex);
              m_Lines.push_back(line);
          }) {
        srv::ServerConfig c;
        c.port = 0;
        c.dataDir = m_Db.Dir();
        c.database = m_Db.Setting();
        c.maxConnectionsPerAddress = 64;
        if (adjust) adjust(c);
        m_Server = std::make_unique<srv::Server>(c, &m_Log);
        std::string error;
        m_Started = m_Server->Start(error);
        EXPECT_TRUE(m_Started) << error;
        if (m_Started) m_Server->RunInBackground();
    }
    ~TestServer() { m_Server.reset(); }
    std::string Address() const { return m_Server->Address(); }
    std::uint16_t Port() const { return m_Server->Port(); }
    bool Started() const { return m_Started; }
    // The server's database, for a second connection of a test (both backends allow one).
    const TestDatabase& Database() const { return m_Db; }
    // Log lines of the server so far that contain `text`.
    int LogCount(const std::string& text) {
        std::lock_guard lock(m_LinesMutex);
        int n = 0;
        for (const auto& l : m_Lines)
            n += l.find(text) != std::string::npos;
        return n;
    }

private:
    std::mutex m_LinesMutex;
    std::vector<std::string> m_Lines;
    TestDatabase m_Db;
    srv::EventLog m_Log;
    std::unique_ptr<srv::Server> m_Server;
    bool m_Started = false;
};

// A WebSocket client on a plain socket of its own: nothing reads it unless the test calls
// Read, and its receive buffer is small, so a test can stop reading and let the server's
// writes to it back up within a few frames.
class BareWebSocket {
public:
    BareWebSocket() = default;
    BareWebSocket(const BareWebSocket&) = delete;
    BareWebSocket& operator=(const BareWebSocket&) = delete;
    ~BareWebSocket() { Close(); }

    // Connects to 127.0.0.1:`port` and completes the WebSocket handshake.
    bool Connect(std::uint16_t port, int receiveBuffer = 4096) {
        m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_Fd < 0) return false;
        // Before connect, so that the window offered to the server stays this small.
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
        std::string request =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        if (!WriteAll(request)) return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::size_t end;
        while ((end = m_In.find("\r\n\r\n")) == std::string::npos)
            if (!Fill(deadline)) return false;
        bool upgraded = m_In.compare(0, 12, "HTTP/1.1 101") == 0;
        m_In.erase(0, end + 4);
        return upgraded;
    }

    // One masked binary frame, as a client must send it.
    bool Send(std::string_view payload) { return SendFrame(0x2, payload); }

    // The payload of the next binary frame; empty on a close frame, an error or the time-out.
    std::optional<std::string> Read(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::uint8_t opcode = 0;
            std::string payload;
            while (!TakeFrame(opcode, payload))
                if (!Fill(deadline)) return std::nullopt;
            if (opcode == 0x8) return std::nullopt;
            if (opcode == 0x9) SendFrame(0xa, payload);
            if (opcode == 0x2) return payload;
        }
    }

    // Drains what the server sent; true once it has closed or reset the connection.
    bool WaitGone(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            m_In.clear();
            if (!Fill(deadline)) return m_Gone;
        }
        return false;
    }

    void Close() {
        if (m_Fd >= 0) ::close(m_Fd);
        m_Fd = -1;
    }

private:
    bool WriteAll(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    bool SendFrame(std::uint8_t opcode, std::string_view payload) {
        std::string frame(1, static_cast<char>(0x80 | opcode));
        std::size_t n = payload.size();
        if (n < 126) {
            frame.push_back(static_cast<char>(0x80 | n));
        } else if (n <= 0xffff) {
            frame.push_back(static_cast<char>(0x80 | 126));
            frame.push_back(static_cast<char>(n >> 8));
            frame.push_back(static_cast<char>(n & 0xff));
        } else {
            frame.push_back(static_cast<char>(0x80 | 127));
            for (int i = 7; i >= 0; --i)
                frame.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
        }
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < n; ++i)
            frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
        return WriteAll(frame);
    }
    // Takes one whole unmasked frame from the front of what was read, if there is one.
    bool TakeFrame(std::uint8_t& opcode, std::string& payload) {
        if (m_In.size() < 2) return false;
        auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(m_In[i]); };
        std::size_t n = b(1) & 0x7f, head = 2;
        if (n == 126) {
            if (m_In.size() < 4) return false;
            n = (std::size_t{b(2)} << 8) | b(3);
            head = 4;
        } else if (n == 127) {
            if (m_In.size() < 10) return false;
            n = 0;
            for (std::size_t i = 2; i < 10; ++i)
                n = (n << 8) | b(i);
            head = 10;
        }
        if (m_In.size() < head + n) return false;
        opcode = b(0) & 0x0f;
        payload = m_In.substr(head, n);
        m_In.erase(0, head + n);
        return true;
    }
    // Reads what has arrived; false on the deadline, or when the connection is gone.
    bool Fill(std::chrono::steady_clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{m_Fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t n = ::recv(m_Fd, buf, sizeof buf, 0);
        if (n <= 0) {
            m_Gone = true;
            return false;
        }
        m_In.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int m_Fd = -1;
    std::string m_In; // read and not yet taken
    bool m_Gone = false;
};

// A plain HTTP/1.1 GET on 127.0.0.1; returns the whole response.
inline std::string HttpGet(std::uint16_t port, const std::string& target) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return {};
    }
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)!write(fd, req.data(), req.size());
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

inline std::string Body(const std::string& response) {
    auto at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

} // namespace testsupport
