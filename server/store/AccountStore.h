#pragma once
// The one storage interface of the server: accounts and the ledger of every chip or chalk
// change. Two backends implement it, SQLite (the default, a file in the data folder) and
// PostgreSQL; OpenAccountStore picks one from a database setting. A store is used from one
// thread at a time (the server's storage worker). Database failures throw StoreError.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace srv {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Account {
    std::int64_t Idx = 0;  // database index, assigned on creation
    std::string UserId;    // the game id the player signs in with
    std::string TokenHash; // SHA-256 (hex) of the account token; empty for verified platform ids
    std::string Nickname;
    std::string NationISO2;
    int SysLevel = 0;
    std::int64_t Gold = 0;
    std::int64_t Chalk = 0;     // all chalk, bought and free
    std::int64_t ChalkFree = 0; // the free part
    std::int64_t WinningPoints = 0;
    std::string CreatedAt; // "yyyy-MM-dd HH:mm:ss" UTC
};

struct LedgerRow {
    std::int64_t AccountIdx = 0;
    std::int64_t GoldDelta = 0;
    std::int64_t ChalkDelta = 0;
    std::int64_t ChalkFreeDelta = 0;
    std::string Reason;
    std::string CreatedAt;
};

// An online match as the store keeps it (the `matches` table, see Migrations.cpp).
struct MatchRow {
    std::string MatchId;
    int GameType = 0; // 0 three-cushion, 1 four-ball, 2 eight-ball
    int TypeDb = 0;   // the ranking room's type id; 0 for friendly and private matches
    bool Ranked = false;
    std::int64_t Player0 = 0; // account indexes, the breaker first
    std::int64_t Player1 = 0;
    std::int64_t StartedAt = 0; // UTC seconds
};

// One player's line of a finished match (the `match_stats` table).
struct MatchStatsRow {
    std::int64_t AccountId = 0;
    int Points = 0;
    int Innings = 0;
    int HighRun = 0;
    bool Won = false;
};

// A player's matches of one discipline, all kinds together.
struct PlayerTotals {
    std::int64_t Matches = 0;
    std::int64_t Wins = 0;
    std::int64_t Points = 0;
    std::int64_t Innings = 0;
};

// A value bound to a statement: an integer or a text.
using SqlValue = std::variant<std::int64_t, std::string>;

// One row of a query, every column as text (NULL reads as empty); Int parses it.
struct SqlRow {
    std::vector<std::string> Columns;
    const std::string& Text(std::size_t i) const { return Columns.at(i); }
    std::int64_t Int(std::size_t i) const;
};

class AccountStore {
public:
    virtual ~AccountStore() = default;

    virtual std::string_view Backend() const = 0;
    // Where the accounts are, for the log: the file, or host:port/database (no password).
    virtual std::string Location() const = 0;
    // The schema version after the migrations ran (they run when the store opens).
    virtual int SchemaVersion() = 0;

    virtual std::optional<Account> Find(std::string_view userId) = 0;
    // Inserts the account with its opening balance as one ledger row, in one transaction.
    // Returns false (and changes nothing) when the user id exists already; sets Idx.
    virtual bool Create(Account& account, std::string_view reason) = 0;
    virtual std::vector<LedgerRow> Ledger(std::int64_t accountIdx) = 0;
    virtual std::int64_t CountAccounts() = 0;

    // Matches. OpenMatch writes the row of a starting match. CloseMatch ends it (winner 0:
    // none) and writes the players' stats rows, in one transaction; false, changing nothing,
    // when the match is unknown or ended already, so a match is never ended twice.
    virtual void OpenMatch(const MatchRow& match) = 0;
    virtual bool CloseMatch(std::string_view matchId, std::int64_t winner, std::string_view reason,
                            std::int64_t endedAt, const std::vector<MatchStatsRow>& stats) = 0;
    // The matches that started and never ended.
    virtual std::vector<std::string> OpenMatches() = 0;
    // What MATCH_USERINFO shows of a player: their finished matches of that game type.
    virtual PlayerTotals Totals(std::int64_t accountIdx, int gameType) = 0;
    // Plain statements for the purse, the items and the rankings, written once for both
    // backends: `?` marks a parameter (the PostgreSQL store numbers them), every value is
    // bound, never spliced. Query returns the rows (of a SELECT or a RETURNING clause);
    // Execute returns how many rows the statement changed.
    virtual std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    virtual std::int64_t Execute(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    // A write transaction: SQLite takes its write lock at the start (BEGIN IMMEDIATE), so two
    // processes never interleave; PostgreSQL uses row locks of the UPDATEs inside.
    // Transactions nest: a Begin inside an open transaction sets a savepoint, its Commit
    // releases it and its Rollback undoes the writes since it (and only those), so a piece of
    // work that is all-or-nothing on its own stays so inside a larger transaction (the storage
    // worker's grouped commit). Only the outermost Commit makes anything durable.
    void Begin();
    void Commit();
    void Rollback() noexcept;
    // How many Begins are open (0: none).
    int TransactionDepth() const { return static_cast<int>(m_Marks.size()); }
    // Runs `f` once the writes made so far are durable: at once outside a transaction, else
    // after the outermost Commit; dropped when the level it was queued at is rolled back.
    void AfterCommit(std::function<void()> f);

protected:
    // The backend's own statements: the outermost BEGIN, and the rest (COMMIT, ROLLBACK,
    // SAVEPOINT, RELEASE, ROLLBACK TO) as plain text. Throw StoreError.
    virtual void BeginOutermost() = 0;
    virtual void TransactionStatement(const char* sql) = 0;
    // Whether the database still holds the open transaction: false once it ended it on its own
    // (SQLite rolls back on some errors; PostgreSQL refuses all but a rollback after a failed
    // statement), so that a later savepoint or commit fails instead of writing outside it.
    virtual bool TransactionUsable() noexcept = 0;

private:
    // Per open level, how many AfterCommit functions were queued when it began.
    std::vector<std::size_t> m_Marks;
    std::vector<std::function<void()>> m_AfterCommit;
};

// Begin() on construction, Rollback() on destruction unless Commit() ran.
class StoreTransaction {
public:
    explicit StoreTransaction(AccountStore& store) : m_Store(store) { m_Store.Begin(); }
    ~StoreTransaction() {
        if (!m_Done) m_Store.Rollback();
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;
    void Commit() {
        m_Store.Commit();
        m_Done = true;
    }

private:
    AccountStore& m_Store;
    bool m_Done = false;
};

// "sqlite:PATH" or a plain path ending in .sqlite3/.db, "postgresql://…" or "postgres://…".
// An empty setting means the SQLite file billiards.sqlite3 in `dataDir`.
std::unique_ptr<AccountStore> OpenAccountStore(std::string_view setting, std::string_view dataDir);

// The current UTC time as "yyyy-MM-dd HH:mm:ss".
std::string UtcNowText();

} // namespace srv
