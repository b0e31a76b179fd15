#pragma once
// Accounts in PostgreSQL through libpq. Every query sends its values as parameters
// (PQexecParams); no SQL is built from text. Migrations take an advisory lock so that
// several server processes starting together run each step once.

#include "server/store/AccountStore.h"

#include <string>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef unsigned int Oid;

namespace srv {

class PostgresStore final : public AccountStore {
public:
    // `conninfo` is a libpq connection string or URL ("postgresql://user@host:port/db").
    explicit PostgresStore(const std::string& conninfo);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    std::string_view Backend() const override { return "postgresql"; }
    std::string Location() const override;
    int SchemaVersion() override;
    std::optional<Account> Find(std::string_view userId) override;
    bool Create(Account& account, std::string_view reason) override;
    std::vector<LedgerRow> Ledger(std::int64_t accountIdx) override;
    std::int64_t CountAccounts() override;
    void OpenMatch(const MatchRow& match) override;
    bool CloseMatch(std::string_view matchId, std::int64_t winner, std::string_view reason,
                    std::int64_t endedAt, const std::vector<MatchStatsRow>& stats) override;
    std::vector<std::string> OpenMatches() override;
    PlayerTotals Totals(std::int64_t accountIdx, int gameType) override;
    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override;
    std::int64_t Execute(std::string_view sql, const std::vector<SqlValue>& params) override;

protected:
    void BeginOutermost() override;
    void TransactionStatement(const char* sql) override;
    bool TransactionUsable() noexcept override;

private:
    // PQexecParams, with the savepoints not sent yet pipelined before the statement.
    PGresult* Send(const char* sql, int n, const Oid* types, const char* const* values, const int* lengths,
                   const int* formats, int resultFormat);
    std::vector<std::string> m_PendingSavepoints;
    // The fault of the last statement: the connection's message, or the pipelined statement's.
    std::string LastError() const;
    std::string m_PipelineError;
    void Exec(const char* sql);
    void Migrate();
    PGconn* m_Conn = nullptr;
    std::int64_t m_LastChanges = 0;
};

} // namespace srv
