#pragma once
// Accounts in one SQLite file (WAL journal, so a crash loses no committed row and readers
// never wait for the writer). Every statement binds its values; no SQL is built from text.

#include "server/store/AccountStore.h"

struct sqlite3;

namespace srv {

class SqliteStore final : public AccountStore {
public:
    // Opens (creating when needed) the file, checks that it is intact and writable, and runs
    // the missing migrations. Throws StoreError naming the file and the cause.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::string_view Backend() const override { return "sqlite"; }
    std::string Location() const override { return m_Path; }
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
    void Exec(const char* sql);
    void Migrate();
    void CheckIntact();
    sqlite3* m_Db = nullptr;
    std::string m_Path;
};

} // namespace srv
