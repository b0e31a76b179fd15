#include "server/store/PostgresStore.h"

#include "server/store/Migrations.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace srv {
namespace {

// A query result, cleared on scope exit.
class Result {
public:
    // Takes ownership of the result. A null one is allowed: PQclear ignores it and PQresultStatus
    // reports it as a fatal error, so Ok rejects it.
    explicit Result(PGresult* r) : m_R(r) {}
    ~Result() { PQclear(m_R); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* Get() const { return m_R; }
    int Rows() const { return PQntuples(m_R); }
    std::string Text(int row, int col) const { return PQgetvalue(m_R, row, col); }
    // The queries ask for text format, so a number arrives as decimal digits: "42" becomes 42. An
    // SQL NULL reads as an empty string and gives 0.
    std::int64_t Int(int row, int col) const { return std::strtoll(PQgetvalue(m_R, row, col), nullptr, 10); }
    // The SQLSTATE of a failed query ("23505" is a unique violation).
    std::string State() const {
        const char* s = PQresultErrorField(m_R, PG_DIAG_SQLSTATE);
        return s ? s : "";
    }

private:
    PGresult* m_R;
};

// Statements without rows report COMMAND_OK, while SELECT and INSERT ... RETURNING report
// TUPLES_OK.
bool Ok(const Result& r) {
    auto st = PQresultStatus(r.Get());
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

// Text parameters for PQexecParams; numbers go as decimal text, which the server casts.
struct Params {
    std::vector<std::string> values;
    Params& Add(std::string_view v) {
        values.emplace_back(v);
        return *this;
    }
    Params& Add(std::int64_t v) {
        values.push_back(std::to_string(v));
        return *this;
    }
    // The pointers lead into the strings of `values`, so call this after the last Add and keep the
    // Params alive until the query returns. A later Add may reallocate the vector and leave them
    // dangling.
    std::vector<const char*> Pointers() const {
        std::vector<const char*> p;
        for (const auto& v : values)
            p.push_back(v.c_str());
        return p;
    }
};

} // namespace

PostgresStore::PostgresStore(const std::string& conninfo) {
    m_Conn = PQconnectdb(conninfo.c_str());
    if (!m_Conn || PQstatus(m_Conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the connection and its message.
        std::string what = m_Conn ? PQerrorMessage(m_Conn) : "out of memory";
        PQfinish(m_Conn);
        m_Conn = nullptr;
        // libpq ends its messages with a newline, which is trimmed to fit the text into one line.
        while (!what.empty() && (what.back() == '\n' || what.back() == ' '))
            what.pop_back();
        throw StoreError("cannot connect to PostgreSQL: " + what);
    }
    // A constructor that throws never gets its destructor run, so the connection is closed here.
    try {
        // Silences notices, such as the one CREATE TABLE IF NOT EXISTS raises when the table is
        // already there.
        Exec("SET client_min_messages TO warning");
        Migrate();
    } catch (...) {
        PQfinish(m_Conn);
        m_Conn = nullptr;
        throw;
    }
}

PostgresStore::~PostgresStore() {
    PQfinish(m_Conn);
}

void PostgresStore::Exec(const char* sql) {
    // Savepoints not sent yet go first, each on its own (this path is rare).
    std::vector<std::string> pending = std::move(m_PendingSavepoints);
    m_PendingSavepoints.clear();
    for (const std::string& sp : pending) {
        Result r(PQexec(m_Conn, sp.c_str()));
        if (!Ok(r)) throw StoreError(std::string("postgresql: ") + PQerrorMessage(m_Conn));
    }
    Result r(PQexec(m_Conn, sql));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + PQerrorMessage(m_Conn));
}

// The advisory lock belongs to the session, not to a transaction, so it spans all the steps and
// has to be released explicitly on both ways out. A second server waits at the lock.
void PostgresStore::Migrate() {
    // Any number fits as the lock key; this one is ours.
    Exec("SELECT pg_advisory_lock(726354001)");
    try {
        Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const auto& steps = MigrationSteps(SqlDialect::PostgreSQL);
        // The version is read under the lock, so a server that had to wait sees the steps already
        // done and skips them.
        for (int version = SchemaVersion(); version < static_cast<int>(steps.size()); ++version) {
            Exec("BEGIN");
            try {
                Exec(std::string(steps[version]).c_str());
                // Delete and insert keep the table at one row. They share the step's transaction,
                // so schema and recorded version change together or not at all.
                Exec("DELETE FROM schema_version");
                Params p;
                p.Add(std::int64_t{version + 1});
                auto ptrs = p.Pointers();
                Result r(PQexecParams(m_Conn, "INSERT INTO schema_version (version) VALUES ($1::int)", 1,
                                      nullptr, ptrs.data(), nullptr, nullptr, 0));
                if (!Ok(r)) throw StoreError(std::string("postgresql: ") + PQerrorMessage(m_Conn));
                Exec("COMMIT");
            } catch (...) {
                // Sent without Exec so that a failing rollback can't replace the original
                // exception. It must come before the unlock below, as an aborted transaction
                // refuses further queries.
                PQclear(PQexec(m_Conn, "ROLLBACK"));
                throw;
            }
        }
    } catch (...) {
        PQclear(PQexec(m_Conn, "SELECT pg_advisory_unlock(726354001)"));
        throw;
    }
    Exec("SELECT pg_advisory_unlock(726354001)");
}

// Builds host:port/database, such as "localhost:5432/game", and leaves out user and password.
std::string PostgresStore::Location() const {
    const char* host = PQhost(m_Conn);
    const char* port = PQport(m_Conn);
    const char* db = PQdb(m_Conn);
    return std::string(host ? host : "") + ":" + (port ? port : "") + "/" + (db ? db : "");
}

int PostgresStore::SchemaVersion() {
    Result r(Send("SELECT COALESCE(MAX(version), 0) FROM schema_version", 0, nullptr, nullptr, nullptr,
                  nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
    return r.Rows() ? static_cast<int>(r.Int(0, 0)) : 0;
}

std::optional<Account> PostgresStore::Find(std::string_view userId) {
    Params p;
    p.Add(userId);
    auto ptrs = p.Pointers();
    Result r(Send("SELECT idx, user_id, token_hash, nickname, nation, sys_level, gold, chalk, chalk_free, "
                  "winning_points, created_at FROM accounts WHERE user_id = $1",
                  1, nullptr, ptrs.data(), nullptr, nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
    if (r.Rows() == 0) return std::nullopt;
    Account a;
    a.Idx = r.Int(0, 0);
    a.UserId = r.Text(0, 1);
    a.TokenHash = r.Text(0, 2);
    a.Nickname = r.Text(0, 3);
    a.NationISO2 = r.Text(0, 4);
    a.SysLevel = static_cast<int>(r.Int(0, 5));
    a.Gold = r.Int(0, 6);
    a.Chalk = r.Int(0, 7);
    a.ChalkFree = r.Int(0, 8);
    a.WinningPoints = r.Int(0, 9);
    a.CreatedAt = r.Text(0, 10);
    return a;
}

bool PostgresStore::Create(Account& account, std::string_view reason) {
    if (account.CreatedAt.empty()) account.CreatedAt = UtcNowText();
    StoreTransaction tx(*this);
    {
        Params p;
        p.Add(account.UserId).Add(account.TokenHash).Add(account.Nickname).Add(account.NationISO2);
        p.Add(std::int64_t{account.SysLevel}).Add(account.Gold).Add(account.Chalk).Add(account.ChalkFree);
        p.Add(account.WinningPoints).Add(account.CreatedAt);
        auto ptrs = p.Pointers();
        Result ins(
            Send("INSERT INTO accounts (user_id, token_hash, nickname, nation, sys_level, gold, chalk, "
                 "chalk_free, winning_points, created_at) VALUES ($1,$2,$3,$4,$5::int,$6::bigint,"
                 "$7::bigint,$8::bigint,$9::bigint,$10) RETURNING idx",
                 10, nullptr, ptrs.data(), nullptr, nullptr, 0));
        if (!Ok(ins)) {
            bool duplicate = ins.State() == "23505";
            std::string what = LastError();
            if (duplicate) return false;
            throw StoreError("postgresql: " + what);
        }
        account.Idx = ins.Int(0, 0);
        Params l;
        l.Add(account.Idx)
            .Add(account.Gold)
            .Add(account.Chalk)
            .Add(account.ChalkFree)
            .Add(reason)
            .Add(account.CreatedAt);
        auto lp = l.Pointers();
        Result led(
            Send("INSERT INTO ledger (account_idx, gold_delta, chalk_delta, chalk_free_delta, reason, "
                 "created_at, gold_after, chalk_after, chalk_free_after) VALUES ($1::bigint,$2::bigint,"
                 "$3::bigint,$4::bigint,$5,$6,$2::bigint,$3::bigint,$4::bigint)",
                 6, nullptr, lp.data(), nullptr, nullptr, 0));
        if (!Ok(led)) throw StoreError(std::string("postgresql: ") + LastError());
    }
    tx.Commit();
    return true;
}

std::vector<LedgerRow> PostgresStore::Ledger(std::int64_t accountIdx) {
    Params p;
    p.Add(accountIdx);
    auto ptrs = p.Pointers();
    Result r(Send("SELECT account_idx, gold_delta, chalk_delta, chalk_free_delta, reason, created_at FROM "
                  "ledger WHERE account_idx = $1::bigint ORDER BY id",
                  1, nullptr, ptrs.data(), nullptr, nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
    std::vector<LedgerRow> rows;
    for (int i = 0; i < r.Rows(); ++i)
        rows.push_back({r.Int(i, 0), r.Int(i, 1), r.Int(i, 2), r.Int(i, 3), r.Text(i, 4), r.Text(i, 5)});
    return rows;
}

std::int64_t PostgresStore::CountAccounts() {
    Result r(Send("SELECT COUNT(*) FROM accounts", 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
    return r.Int(0, 0);
}

void PostgresStore::OpenMatch(const MatchRow& m) {
    Params p;
    p.Add(m.MatchId).Add(std::int64_t{m.GameType}).Add(std::int64_t{m.TypeDb}).Add(std::int64_t{m.Ranked});
    p.Add(m.Player0).Add(m.Player1).Add(m.StartedAt);
    auto ptrs = p.Pointers();
    Result r(Send("INSERT INTO matches (match_id, game_type, type_db, ranked, player0, player1, started_at) "
                  "VALUES ($1,$2::int,$3::int,$4::int,$5::bigint,$6::bigint,$7::bigint)",
                  7, nullptr, ptrs.data(), nullptr, nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
}

bool PostgresStore::CloseMatch(std::string_view matchId, std::int64_t winner, std::string_view reason,
                               std::int64_t endedAt, const std::vector<MatchStatsRow>& stats) {
    auto run = [&](const char* sql, const Params& p) {
        auto ptrs = p.Pointers();
        auto* r = Send(sql, static_cast<int>(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
        return std::make_unique<Result>(r);
    };
    StoreTransaction tx(*this);
    {
        Params e;
        e.Add(endedAt).Add(winner).Add(reason).Add(matchId);
        // Only an open match ends; the row lock makes a second ending wait and then find none.
        auto end =
            run("UPDATE matches SET ended_at = $1::bigint, winner = NULLIF($2::bigint, 0), end_reason = $3 "
                "WHERE match_id = $4 AND ended_at IS NULL RETURNING game_type, ranked",
                e);
        if (!Ok(*end)) throw StoreError(std::string("postgresql: ") + LastError());
        if (end->Rows() == 0) return false;
        std::int64_t gameType = end->Int(0, 0);
        std::int64_t ranked = end->Int(0, 1);
        for (const MatchStatsRow& s : stats) {
            Params p;
            p.Add(s.AccountId).Add(matchId).Add(gameType).Add(endedAt).Add(std::int64_t{s.Points});
            p.Add(std::int64_t{s.Innings}).Add(std::int64_t{s.HighRun}).Add(std::int64_t{s.Won}).Add(ranked);
            auto ins =
                run("INSERT INTO match_stats (account_id, match_id, game_type, ended_at, points, innings, "
                    "high_run, won, ranked) VALUES ($1::bigint,$2,$3::int,$4::bigint,$5::int,$6::int,"
                    "$7::int,$8::int,$9::int)",
                    p);
            if (!Ok(*ins)) throw StoreError(std::string("postgresql: ") + LastError());
        }
    }
    tx.Commit();
    return true;
}

std::vector<std::string> PostgresStore::OpenMatches() {
    Result r(Send("SELECT match_id FROM matches WHERE ended_at IS NULL ORDER BY started_at", 0, nullptr,
                  nullptr, nullptr, nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
    std::vector<std::string> ids;
    for (int i = 0; i < r.Rows(); ++i)
        ids.push_back(r.Text(i, 0));
    return ids;
}

PlayerTotals PostgresStore::Totals(std::int64_t accountIdx, int gameType) {
    Params p;
    p.Add(accountIdx).Add(std::int64_t{gameType});
    auto ptrs = p.Pointers();
    Result r(Send("SELECT COUNT(*), COALESCE(SUM(won), 0), COALESCE(SUM(points), 0), "
                  "COALESCE(SUM(innings), 0) FROM match_stats WHERE account_id = $1::bigint AND "
                  "game_type = $2::int",
                  2, nullptr, ptrs.data(), nullptr, nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
    return {r.Int(0, 0), r.Int(0, 1), r.Int(0, 2), r.Int(0, 3)};
}

} // namespace srv

namespace srv {
namespace {

// "?" becomes "$1", "$2", … outside quoted text.
std::string Numbered(std::string_view sql) {
    std::string out;
    int n = 0;
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += "$" + std::to_string(++n);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::vector<SqlRow> PostgresStore::Query(std::string_view sql, const std::vector<SqlValue>& params) {
    Params p;
    for (const auto& v : params) {
        if (const auto* n = std::get_if<std::int64_t>(&v))
            p.Add(*n);
        else
            p.Add(std::string_view(std::get<std::string>(v)));
    }
    auto ptrs = p.Pointers();
    std::string text = Numbered(sql);
    Result r(Send(text.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
    std::vector<SqlRow> rows;
    int cols = PQnfields(r.Get());
    for (int i = 0; i < r.Rows(); ++i) {
        SqlRow row;
        for (int c = 0; c < cols; ++c)
            row.Columns.push_back(r.Text(i, c));
        rows.push_back(std::move(row));
    }
    m_LastChanges = std::strtoll(PQcmdTuples(r.Get()), nullptr, 10);
    return rows;
}

std::int64_t PostgresStore::Execute(std::string_view sql, const std::vector<SqlValue>& params) {
    Query(sql, params);
    return m_LastChanges;
}

void PostgresStore::BeginOutermost() {
    Exec("BEGIN");
}

void PostgresStore::TransactionStatement(const char* sql) {
    const std::string_view text(sql);
    if (text.substr(0, 10) == "SAVEPOINT ") {
        // Sent together with the statement that follows it: one round trip, not two.
        m_PendingSavepoints.emplace_back(text);
        return;
    }
    if (text == "COMMIT" || text == "ROLLBACK") {
        // Savepoints nothing was written after change nothing for the end of the transaction.
        m_PendingSavepoints.clear();
        Exec(sql);
        return;
    }
    Result r(Send(sql, 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!Ok(r)) throw StoreError(std::string("postgresql: ") + LastError());
}

std::string PostgresStore::LastError() const {
    return m_PipelineError.empty() ? std::string(PQerrorMessage(m_Conn)) : m_PipelineError;
}

PGresult* PostgresStore::Send(const char* sql, int n, const Oid* types, const char* const* values,
                              const int* lengths, const int* formats, int resultFormat) {
    if (m_PendingSavepoints.empty())
        return PQexecParams(m_Conn, sql, n, types, values, lengths, formats, resultFormat);
    std::vector<std::string> pending = std::move(m_PendingSavepoints);
    m_PendingSavepoints.clear();
    if (PQenterPipelineMode(m_Conn) != 1) {
        for (const std::string& sp : pending)
            Exec(sp.c_str());
        return PQexecParams(m_Conn, sql, n, types, values, lengths, formats, resultFormat);
    }
    // The savepoints and the statement in one pipeline, answered together after one sync.
    bool sent = true;
    for (const std::string& sp : pending)
        sent = sent && PQsendQueryParams(m_Conn, sp.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sent = sent && PQsendQueryParams(m_Conn, sql, n, types, values, lengths, formats, resultFormat) == 1;
    sent = sent && PQpipelineSync(m_Conn) == 1;
    std::string fault = sent ? "" : PQerrorMessage(m_Conn);
    PGresult* last = nullptr;
    if (sent) {
        for (std::size_t q = 0; q <= pending.size(); ++q)
            while (PGresult* r = PQgetResult(m_Conn)) {
                if (q < pending.size()) {
                    if (PQresultStatus(r) != PGRES_COMMAND_OK && fault.empty())
                        fault = PQresultErrorMessage(r);
                    PQclear(r);
                } else {
                    if (last) PQclear(last);
                    last = r;
                }
            }
        while (PGresult* r = PQgetResult(m_Conn)) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) break;
        }
    }
    PQexitPipelineMode(m_Conn);
    // The connection's own message does not outlive the pipeline: the statement's is kept.
    if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) m_PipelineError = PQresultErrorMessage(last);
    if (!fault.empty() || !last) {
        if (last) PQclear(last);
        throw StoreError("postgresql: " + (fault.empty() ? std::string("no answer to a statement") : fault));
    }
    return last;
}

bool PostgresStore::TransactionUsable() noexcept {
    return PQtransactionStatus(m_Conn) == PQTRANS_INTRANS;
}

} // namespace srv
