#pragma once
// Helpers shared by the server tests: a real server on 127.0.0.1 and an ephemeral port
// with a fresh database of either backend, and polling with a deadline.
//
// PostgreSQL runs when BILLIARDS_TEST_POSTGRES holds a libpq connection string of a
// server where we may create databases (scripts/test.d/postgres.sh exports it); without
// it those cases skip with a message.

#include "server/Server.h"

#include "game/online/service/ServiceClient.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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

// Skips the test (with a message) when the backend is not available here.
#define SKIP_UNLESS_BACKEND(backend)                                                                         \
    do {                                                                                                     \
        if ((backend) == "postgresql" && !testsupport::PostgresUrl())                                        \
            GTEST_SKIP() << "BILLIARDS_TEST_POSTGRES is not set: PostgreSQL cases skipped (./test sets it)"; \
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

} // namespace testsupport
