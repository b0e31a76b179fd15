/*
 * Supplies the table definitions that both stores apply when they open, one list of SQL strings
 * per dialect. Each store starts at its recorded version and runs the remaining entries in order,
 * so an entry's position is its identity. A fresh database runs entries 0 and 1 and ends at
 * version 2.
 */
#include "server/store/Migrations.h"

namespace srv {

const std::vector<std::string_view>& MigrationSteps(SqlDialect dialect) {
    // The first step holds two statements in one string, which works because the stores run steps
    // through sqlite3_exec and PQexec without parameters. INTEGER here stores up to 64 bits.
    static const std::vector<std::string_view> sqlite = {
        R"(CREATE TABLE accounts (
             idx INTEGER PRIMARY KEY AUTOINCREMENT,
             user_id TEXT NOT NULL UNIQUE,
             token_hash TEXT NOT NULL DEFAULT '',
             nickname TEXT NOT NULL DEFAULT '',
             nation TEXT NOT NULL DEFAULT '',
             sys_level INTEGER NOT NULL DEFAULT 0,
             gold INTEGER NOT NULL DEFAULT 0,
             chalk INTEGER NOT NULL DEFAULT 0,
             chalk_free INTEGER NOT NULL DEFAULT 0,
             winning_points INTEGER NOT NULL DEFAULT 0,
             created_at TEXT NOT NULL);
           CREATE TABLE ledger (
             id INTEGER PRIMARY KEY AUTOINCREMENT,
             account_idx INTEGER NOT NULL REFERENCES accounts(idx),
             gold_delta INTEGER NOT NULL,
             chalk_delta INTEGER NOT NULL,
             chalk_free_delta INTEGER NOT NULL,
             reason TEXT NOT NULL,
             created_at TEXT NOT NULL);)",
        R"(CREATE INDEX ledger_by_account ON ledger(account_idx);)",
    };
    // PostgreSQL's INTEGER has 32 bits, hence BIGINT for balances and ids. Column names match the
    // SQLite list, since both stores select the same ones.
    static const std::vector<std::string_view> postgres = {
        R"(CREATE TABLE accounts (
             idx BIGSERIAL PRIMARY KEY,
             user_id TEXT NOT NULL UNIQUE,
             token_hash TEXT NOT NULL DEFAULT '',
             nickname TEXT NOT NULL DEFAULT '',
             nation TEXT NOT NULL DEFAULT '',
             sys_level INTEGER NOT NULL DEFAULT 0,
             gold BIGINT NOT NULL DEFAULT 0,
             chalk BIGINT NOT NULL DEFAULT 0,
             chalk_free BIGINT NOT NULL DEFAULT 0,
             winning_points BIGINT NOT NULL DEFAULT 0,
             created_at TEXT NOT NULL);
           CREATE TABLE ledger (
             id BIGSERIAL PRIMARY KEY,
             account_idx BIGINT NOT NULL REFERENCES accounts(idx),
             gold_delta BIGINT NOT NULL,
             chalk_delta BIGINT NOT NULL,
             chalk_free_delta BIGINT NOT NULL,
             reason TEXT NOT NULL,
             created_at TEXT NOT NULL);)",
        R"(CREATE INDEX ledger_by_account ON ledger(account_idx);)",
    };
    // The lists are function statics, so the returned reference stays valid after the call.
    return dialect == SqlDialect::SQLite ? sqlite : postgres;
}

} // namespace srv
