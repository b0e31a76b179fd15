#include "server/store/SqliteStore.h"

#include "server/store/Migrations.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace srv {
namespace {

// "sqlite PATH: what" — every error of this backend names the file it is about.
std::string Failure(sqlite3* db, std::string_view what) {
    // The file name is empty for an in-memory or temporary database.
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return "sqlite " + std::string(file && *file ? file : "(no file)") + ": " + std::string(what);
}

// One prepared statement, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_Db(db) {
        // On failure SQLite leaves the statement null, so nothing leaks although the destructor
        // won't run.
        if (sqlite3_prepare_v2(db, sql, -1, &m_Stmt, nullptr) != SQLITE_OK)
            throw StoreError(Failure(db, sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(m_Stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::string_view text) {
        Check(sqlite3_bind_text(m_Stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int i, std::int64_t v) {
        Check(sqlite3_bind_int64(m_Stmt, i, v));
        return *this;
    }
    // True while a row is available.
    bool Step() {
        int rc = sqlite3_step(m_Stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(Failure(m_Db, sqlite3_errmsg(m_Db)));
    }
    // Runs a statement that may fail on a uniqueness constraint; false in that case.
    bool StepUnlessConstraint() {
        int rc = sqlite3_step(m_Stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
        throw StoreError(Failure(m_Db, sqlite3_errmsg(m_Db)));
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(m_Stmt, col); }
    int Columns() const { return sqlite3_column_count(m_Stmt); }
    std::string Text(int col) const {
        const unsigned char* t = sqlite3_column_text(m_Stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(m_Stmt, col))
                 : std::string();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(Failure(m_Db, sqlite3_errmsg(m_Db)));
    }
    sqlite3* m_Db;
    sqlite3_stmt* m_Stmt = nullptr;
};

} // namespace

SqliteStore::SqliteStore(const std::string& path) : m_Path(path) {
    // SQLite falls back to reading a file it may not write and would then fail every
    // sign-in; refuse here instead, with the system's reason.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // No O_CREAT, as a missing file is left for SQLite to create. The probe is closed before
        // SQLite opens the file, because on POSIX closing any descriptor of a file drops the
        // process's fcntl locks on it.
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            throw StoreError("cannot open database " + path + " for writing: " + std::strerror(errno));
        ::close(fd);
    }
    // NOMUTEX turns off SQLite's own locking of the connection, so callers must not use the store
    // from two threads at once.
    if (sqlite3_open_v2(path.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still returns a handle, which carries the error text and has to be
        // closed; it is null only when memory ran out.
        std::string what = m_Db ? sqlite3_errmsg(m_Db) : "out of memory";
        int sysErr = m_Db ? sqlite3_system_errno(m_Db) : 0;
        if (sysErr) what += std::string(" (") + std::strerror(sysErr) + ")";
        sqlite3_close(m_Db);
        m_Db = nullptr;
        throw StoreError("cannot open database " + path + ": " + what);
    }
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy. Set
    // first, so that the checks and migrations below have it too.
    sqlite3_busy_timeout(m_Db, 5000);
    try {
        if (sqlite3_db_readonly(m_Db, "main") == 1)
            throw StoreError("database " + path + " opened read-only; the server must be able to write it");
        CheckIntact();
        Exec("PRAGMA journal_mode=WAL;");
        // With WAL, NORMAL syncs at checkpoints instead of at each commit, which makes commits
        // cheaper.
        Exec("PRAGMA synchronous=NORMAL;");
        Exec("PRAGMA foreign_keys=ON;");
        Migrate();
    } catch (...) {
        sqlite3_close(m_Db);
        m_Db = nullptr;
        throw;
    }
}

// A damaged file would open fine and then fail the sign-ins that touch the bad pages, so the
// whole file is read once at start (quick_check: every page and row, not the index contents).
void SqliteStore::CheckIntact() {
    std::string problems;
    try {
        // Stops after 5 problems. An intact file yields the single row "ok", which leaves
        // `problems` empty.
        Statement s(m_Db, "PRAGMA quick_check(5)");
        while (s.Step()) {
            std::string line = s.Text(0);
            if (line == "ok") continue;
            problems += (problems.empty() ? "" : "; ") + line;
        }
    } catch (const StoreError&) {
        // The scan itself can fail, for instance when the file is not a database. SQLite's reason
        // is then added to the lines gathered so far.
        problems += (problems.empty() ? "" : "; ") + std::string(sqlite3_errmsg(m_Db));
    }
    if (!problems.empty())
        throw StoreError("database " + m_Path + " is damaged (" + problems +
                         "); restore it from a backup before starting the server");
}

SqliteStore::~SqliteStore() {
    sqlite3_close(m_Db);
}

void SqliteStore::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_Db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // Copied so that SQLite's buffer can be freed before the throw.
        std::string what = err ? err : "unknown error";
        sqlite3_free(err);
        throw StoreError(Failure(m_Db, what));
    }
}

// Each step has its own write transaction, and the version is checked again inside it. If two
// processes both read version 0, one runs step 0 while the other waits at BEGIN IMMEDIATE, then
// finds version 1 and moves on to step 1.
void SqliteStore::Migrate() {
    Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);");
    const auto& steps = MigrationSteps(SqlDialect::SQLite);
    for (int version = SchemaVersion(); version < static_cast<int>(steps.size()); ++version) {
        Exec("BEGIN IMMEDIATE;");
        try {
            // Another process may have migrated between our read and the lock.
            if (SchemaVersion() > version) {
                Exec("COMMIT;");
                continue;
            }
            Exec(std::string(steps[version]).c_str());
            // The table is kept at one row, replaced in the same transaction as the step, so a
            // failed step leaves the old version in place.
            Exec("DELETE FROM schema_version;");
            // The temporary Statement is finalized at the end of this expression, before COMMIT
            // runs.
            Statement(m_Db, "INSERT INTO schema_version (version) VALUES (?)")
                .Bind(1, std::int64_t{version + 1})
                .Step();
            Exec("COMMIT;");
        } catch (...) {
            // The result is ignored: SQLite may already have rolled back by itself, and the
            // original exception matters more.
            sqlite3_exec(m_Db, "ROLLBACK;", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

int SqliteStore::SchemaVersion() {
    Statement s(m_Db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

std::optional<Account> SqliteStore::Find(std::string_view userId) {
    Statement s(m_Db,
                "SELECT idx, user_id, token_hash, nickname, nation, sys_level, gold, chalk, chalk_free, "
                "winning_points, created_at FROM accounts WHERE user_id = ?");
    s.Bind(1, userId);
    // user_id is UNIQUE, so one step finds the only possible row.
    if (!s.Step()) return std::nullopt;
    Account a;
    a.Idx = s.Int(0);
    a.UserId = s.Text(1);
    a.TokenHash = s.Text(2);
    a.Nickname = s.Text(3);
    a.NationISO2 = s.Text(4);
    a.SysLevel = static_cast<int>(s.Int(5));
    a.Gold = s.Int(6);
    a.Chalk = s.Int(7);
    a.ChalkFree = s.Int(8);
    a.WinningPoints = s.Int(9);
    a.CreatedAt = s.Text(10);
    return a;
}

bool SqliteStore::Create(Account& account, std::string_view reason) {
    if (account.CreatedAt.empty()) account.CreatedAt = UtcNowText();
    StoreTransaction tx(*this);
    {
        Statement ins(m_Db,
                      "INSERT INTO accounts (user_id, token_hash, nickname, nation, sys_level, gold, chalk, "
                      "chalk_free, winning_points, created_at) VALUES (?,?,?,?,?,?,?,?,?,?)");
        ins.Bind(1, account.UserId)
            .Bind(2, account.TokenHash)
            .Bind(3, account.Nickname)
            .Bind(4, account.NationISO2);
        ins.Bind(5, std::int64_t{account.SysLevel}).Bind(6, account.Gold).Bind(7, account.Chalk);
        ins.Bind(8, account.ChalkFree).Bind(9, account.WinningPoints).Bind(10, account.CreatedAt);
        if (!ins.StepUnlessConstraint()) return false;
        account.Idx = sqlite3_last_insert_rowid(m_Db);
        Statement led(
            m_Db,
            "INSERT INTO ledger (account_idx, gold_delta, chalk_delta, chalk_free_delta, reason, created_at, "
            "gold_after, chalk_after, chalk_free_after) VALUES (?,?,?,?,?,?,?,?,?)");
        led.Bind(1, account.Idx).Bind(2, account.Gold).Bind(3, account.Chalk).Bind(4, account.ChalkFree);
        led.Bind(5, reason).Bind(6, account.CreatedAt);
        led.Bind(7, account.Gold).Bind(8, account.Chalk).Bind(9, account.ChalkFree);
        led.Step();
    }
    tx.Commit();
    return true;
}

std::vector<LedgerRow> SqliteStore::Ledger(std::int64_t accountIdx) {
    Statement s(
        m_Db, "SELECT account_idx, gold_delta, chalk_delta, chalk_free_delta, reason, created_at FROM ledger "
              "WHERE account_idx = ? ORDER BY id");
    s.Bind(1, accountIdx);
    std::vector<LedgerRow> rows;
    // Rows come in id order; an unknown account gives an empty vector.
    while (s.Step())
        rows.push_back({s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Text(4), s.Text(5)});
    return rows;
}

std::int64_t SqliteStore::CountAccounts() {
    Statement s(m_Db, "SELECT COUNT(*) FROM accounts");
    return s.Step() ? s.Int(0) : 0;
}

void SqliteStore::OpenMatch(const MatchRow& m) {
    Statement s(m_Db,
                "INSERT INTO matches (match_id, game_type, type_db, ranked, player0, player1, started_at) "
                "VALUES (?,?,?,?,?,?,?)");
    s.Bind(1, m.MatchId).Bind(2, std::int64_t{m.GameType}).Bind(3, std::int64_t{m.TypeDb});
    s.Bind(4, std::int64_t{m.Ranked}).Bind(5, m.Player0).Bind(6, m.Player1).Bind(7, m.StartedAt);
    s.Step();
}

bool SqliteStore::CloseMatch(std::string_view matchId, std::int64_t winner, std::string_view reason,
                             std::int64_t endedAt, const std::vector<MatchStatsRow>& stats) {
    StoreTransaction tx(*this);
    {
        Statement find(m_Db, "SELECT game_type, ranked FROM matches WHERE match_id = ? AND ended_at IS NULL");
        find.Bind(1, matchId);
        if (!find.Step()) return false;
        std::int64_t gameType = find.Int(0);
        std::int64_t ranked = find.Int(1);
        Statement end(m_Db, "UPDATE matches SET ended_at = ?, winner = NULLIF(?, 0), end_reason = ? "
                            "WHERE match_id = ?");
        end.Bind(1, endedAt).Bind(2, winner).Bind(3, reason).Bind(4, matchId);
        end.Step();
        for (const MatchStatsRow& r : stats) {
            Statement ins(m_Db, "INSERT INTO match_stats (account_id, match_id, game_type, ended_at, points, "
                                "innings, high_run, won, ranked) VALUES (?,?,?,?,?,?,?,?,?)");
            ins.Bind(1, r.AccountId).Bind(2, matchId).Bind(3, gameType).Bind(4, endedAt);
            ins.Bind(5, std::int64_t{r.Points})
                .Bind(6, std::int64_t{r.Innings})
                .Bind(7, std::int64_t{r.HighRun});
            ins.Bind(8, std::int64_t{r.Won}).Bind(9, ranked);
            ins.Step();
        }
    }
    tx.Commit();
    return true;
}

std::vector<std::string> SqliteStore::OpenMatches() {
    Statement s(m_Db, "SELECT match_id FROM matches WHERE ended_at IS NULL ORDER BY started_at");
    std::vector<std::string> ids;
    while (s.Step())
        ids.push_back(s.Text(0));
    return ids;
}

PlayerTotals SqliteStore::Totals(std::int64_t accountIdx, int gameType) {
    Statement s(m_Db, "SELECT COUNT(*), COALESCE(SUM(won), 0), COALESCE(SUM(points), 0), "
                      "COALESCE(SUM(innings), 0) FROM match_stats WHERE account_id = ? AND game_type = ?");
    s.Bind(1, accountIdx).Bind(2, std::int64_t{gameType});
    PlayerTotals t;
    if (s.Step()) t = {s.Int(0), s.Int(1), s.Int(2), s.Int(3)};
    return t;
}

} // namespace srv

namespace srv {
namespace {

void BindAll(Statement& s, const std::vector<SqlValue>& params) {
    int i = 1;
    for (const auto& p : params) {
        if (const auto* n = std::get_if<std::int64_t>(&p))
            s.Bind(i++, *n);
        else
            s.Bind(i++, std::string_view(std::get<std::string>(p)));
    }
}

} // namespace

std::vector<SqlRow> SqliteStore::Query(std::string_view sql, const std::vector<SqlValue>& params) {
    Statement s(m_Db, std::string(sql).c_str());
    BindAll(s, params);
    std::vector<SqlRow> rows;
    while (s.Step()) {
        SqlRow row;
        int n = s.Columns();
        for (int c = 0; c < n; ++c)
            row.Columns.push_back(s.Text(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t SqliteStore::Execute(std::string_view sql, const std::vector<SqlValue>& params) {
    Statement s(m_Db, std::string(sql).c_str());
    BindAll(s, params);
    while (s.Step()) {
    }
    return sqlite3_changes64(m_Db);
}

void SqliteStore::BeginOutermost() {
    Exec("BEGIN IMMEDIATE;");
}

void SqliteStore::TransactionStatement(const char* sql) {
    Exec(sql);
}

bool SqliteStore::TransactionUsable() noexcept {
    return sqlite3_get_autocommit(m_Db) == 0;
}

} // namespace srv
