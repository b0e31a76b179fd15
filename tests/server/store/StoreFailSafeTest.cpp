// The store fails safe: a storage job that throws fails its own request and the worker goes
// on; a damaged SQLite file, a data folder another server holds, a folder or database the
// server cannot write and a TLS file it cannot read all stop the start with a message that
// names the file and the cause.

#include "tests/server/TestSupport.h"

#include "game/online/records/J_LoginInfo.h"
#include "server/game/GameServer.h"
#include "server/store/AccountStore.h"
#include "server/store/StoreWorker.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

using namespace srv;

namespace {

// Accounts in memory; a lookup of "dev-boom" throws something that is not a StoreError,
// as a fault outside the database (an allocation, a bug) would.
class FaultyStore final : public AccountStore {
public:
    std::string_view Backend() const override { return "faulty"; }
    std::string Location() const override { return "memory"; }
    int SchemaVersion() override { return 1; }
    std::optional<Account> Find(std::string_view userId) override {
        if (userId == "dev-boom") throw std::length_error("lookup blew up");
        auto it = m_Accounts.find(std::string(userId));
        if (it == m_Accounts.end()) return std::nullopt;
        return it->second;
    }
    bool Create(Account& account, std::string_view) override {
        account.Idx = static_cast<std::int64_t>(m_Accounts.size()) + 1;
        return m_Accounts.emplace(account.UserId, account).second;
    }
    std::vector<LedgerRow> Ledger(std::int64_t) override { return {}; }
    std::int64_t CountAccounts() override { return static_cast<std::int64_t>(m_Accounts.size()); }
    void OpenMatch(const MatchRow&) override {}
    bool CloseMatch(std::string_view, std::int64_t, std::string_view, std::int64_t,
                    const std::vector<MatchStatsRow>&) override {
        return false;
    }
    std::vector<std::string> OpenMatches() override { return {}; }
    PlayerTotals Totals(std::int64_t, int) override { return {}; }
    // No tables behind this fake: queries find nothing and change nothing.
    std::vector<SqlRow> Query(std::string_view, const std::vector<SqlValue>&) override { return {}; }
    std::int64_t Execute(std::string_view, const std::vector<SqlValue>&) override { return 0; }

protected:
    void BeginOutermost() override {}
    void TransactionStatement(const char*) override {}
    bool TransactionUsable() noexcept override { return true; }

private:
    std::map<std::string, Account> m_Accounts;
};

TEST(StoreWorker, AJobThatThrowsFailsItsRequestAndTheNextOneSucceeds) {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::function<void()>> posted; // what the network thread would run
    EventLog log([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    ServerConfig config;
    StoreWorker worker(std::make_unique<FaultyStore>());
    GameServer game(config, worker, log, [&](std::function<void()> f) {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(f));
    });
    std::vector<SignInResult> results;
    auto signIn = [&](const std::string& userId) {
        SignInRequest r;
        r.SessionId = results.size() + 1;
        r.UserId = userId;
        J_LoginInfo login;
        login.VersionCode = 100;
        r.PostData = login.ToJSON();
        std::size_t before = results.size();
        game.SignIn(r, [&](SignInResult result) { results.push_back(std::move(result)); });
        ASSERT_TRUE(testsupport::WaitFor([&] { return results.size() > before; },
                                         [&] {
                                             std::vector<std::function<void()>> run;
                                             {
                                                 std::lock_guard lock(mutex);
                                                 run.swap(posted);
                                             }
                                             for (auto& f : run)
                                                 f();
                                         }))
            << "no answer for " << userId;
    };
    signIn("dev-boom");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Ok);
    EXPECT_FALSE(results[0].Reason.empty());
    {
        std::lock_guard lock(mutex);
        int logged = 0;
        for (const auto& l : lines)
            logged +=
                l.find("store.error") != std::string::npos && l.find("lookup blew up") != std::string::npos;
        EXPECT_EQ(logged, 1) << "the fault is logged once with its cause";
    }
    signIn("dev-fine");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1].Ok) << results[1].Reason;
}

// Runs the scope with the effective ids of "nobody" when the tests run as root, so that file
// modes apply as they do for a server run as a service user.
class AsUnprivileged {
public:
    AsUnprivileged() {
        if (geteuid() != 0) return;
        m_Switched = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~AsUnprivileged() {
        if (!m_Switched) return;
        if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
    }
    bool Ok() const { return geteuid() != 0; }

private:
    bool m_Switched = false;
};

std::string StartError(ServerConfig config) {
    config.port = 0;
    Server server(std::move(config), nullptr);
    std::string error;
    if (server.Start(error)) return "(started)";
    return error;
}

void FillAccounts(const std::string& setting, const std::string& dir, int count) {
    auto store = OpenAccountStore(setting, dir);
    for (int i = 0; i < count; ++i) {
        Account a;
        a.UserId = "dev-" + std::to_string(i);
        a.Nickname = std::string(200, static_cast<char>('a' + i % 26));
        a.Gold = 1000;
        ASSERT_TRUE(store->Create(a, "opening balance"));
    }
}

TEST(SqliteStore, ADatabaseDamagedInTheMiddleIsRefusedAtStart) {
    testsupport::TestDatabase db("sqlite");
    const std::string path = db.Setting().substr(7);
    FillAccounts(db.Setting(), db.Dir(), 400);
    const auto size = std::filesystem::file_size(path);
    const std::uintmax_t page = 4096;
    ASSERT_GT(size / page, 20u) << "the file is big enough to damage its middle only";
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        for (std::uintmax_t p = size / page / 2; p < size / page / 2 + 3; ++p) {
            f.seekp(static_cast<std::streamoff>(p * page));
            std::string junk(page, '\x5a');
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
    }
    ServerConfig c;
    c.dataDir = db.Dir();
    c.database = db.Setting();
    std::string error = StartError(c);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

TEST(DataFolder, ASecondServerOnTheSameFolderRefusesToStart) {
    testsupport::TestDatabase db("sqlite");
    ServerConfig c;
    c.port = 0;
    c.dataDir = db.Dir();
    c.database = db.Setting();
    EventLog quiet(EventLog::Silent());
    auto first = std::make_unique<Server>(c, &quiet);
    std::string error;
    ASSERT_TRUE(first->Start(error)) << error;
    error = StartError(c);
    EXPECT_NE(error.find(db.Dir()), std::string::npos) << error;
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    // Another database in the same folder is no way round it.
    c.database = "sqlite:" + db.Dir() + "/other.sqlite3";
    EXPECT_NE(StartError(c).find("in use"), std::string::npos);
    first.reset();
    Server again(c, &quiet);
    EXPECT_TRUE(again.Start(error)) << "the folder is free once the first server ended: " << error;
}

// Start-up failures name the file and say why, in the operating system's or SQLite's words.
TEST(StartupMessages, NameTheFileAndTheCause) {
    testsupport::TestDatabase db("sqlite");
    const std::filesystem::path dir = db.Dir();
    struct Case {
        const char* what;
        std::function<void(ServerConfig&)> setUp;
        std::string mustName;
        const char* cause;
        bool unprivileged;
    };
    const std::string readOnlyDb = (dir / "ro-data" / "accounts.sqlite3").string();
    const Case cases[] = {
        {"a missing TLS certificate",
         [&](ServerConfig& c) {
             c.tlsCertFile = (dir / "no-cert.pem").string();
             c.tlsKeyFile = (dir / "no-key.pem").string();
         },
         (dir / "no-cert.pem").string(), "No such file or directory", false},
        {"a data folder the server may not write",
         [&](ServerConfig& c) {
             std::filesystem::create_directories(dir / "locked");
             ::chmod((dir / "locked").c_str(), 0555);
             c.dataDir = (dir / "locked").string();
             c.database.clear();
         },
         (dir / "locked").string(), "Permission denied", true},
        {"a data folder below a file",
         [&](ServerConfig& c) {
             std::ofstream(dir / "plain-file") << "x";
             c.dataDir = (dir / "plain-file" / "data").string();
             c.database.clear();
         },
         (dir / "plain-file" / "data").string(), "Not a directory", false},
        {"a read-only database file",
         [&](ServerConfig& c) {
             std::filesystem::create_directories(dir / "ro-data");
             ::chmod((dir / "ro-data").c_str(), 0777);
             FillAccounts("sqlite:" + readOnlyDb, (dir / "ro-data").string(), 1);
             ::chmod(readOnlyDb.c_str(), 0444);
             c.dataDir = (dir / "ro-data").string();
             c.database = "sqlite:" + readOnlyDb;
         },
         readOnlyDb, "Permission denied", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ServerConfig c;
        c.dataDir = db.Dir();
        c.database = db.Setting();
        k.setUp(c);
        std::string error;
        if (k.unprivileged) {
            AsUnprivileged guard;
            if (!guard.Ok()) {
                ADD_FAILURE() << "cannot drop root to check file modes";
                continue;
            }
            error = StartError(c);
        } else {
            error = StartError(c);
        }
        EXPECT_NE(error.find(k.mustName), std::string::npos) << error;
        EXPECT_NE(error.find(k.cause), std::string::npos) << error;
    }
}

} // namespace
