#include "server/store/Migrations.h"

namespace srv {

const std::vector<std::string_view>& MigrationSteps(SqlDialect dialect) {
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
        // Online matches and what each player did in them. `matches` gets its row when a
        // match starts and its end (ended_at, winner, end_reason) when it ends: a row whose
        // ended_at is NULL is a match the server stopped in the middle of, ended without a
        // winner and refunded at the next start. `match_stats` holds one row per player of
        // every match played to its end, written by the match room in the transaction that
        // ends the match; the rankings read it. Its columns: account_id (accounts.idx),
        // match_id (matches.match_id), game_type (0 three-cushion, 1 four-ball, 2 eight-ball),
        // ended_at (UTC seconds since 1970), points, innings, high_run, won (0/1) and ranked
        // (1 for a ranking match, 0 for friendly and private ones). Times are UTC seconds.
        R"(CREATE TABLE matches (
             match_id TEXT PRIMARY KEY,
             game_type INTEGER NOT NULL,
             type_db INTEGER NOT NULL,
             ranked INTEGER NOT NULL,
             player0 INTEGER NOT NULL REFERENCES accounts(idx),
             player1 INTEGER NOT NULL REFERENCES accounts(idx),
             started_at INTEGER NOT NULL,
             ended_at INTEGER,
             winner INTEGER,
             end_reason TEXT NOT NULL DEFAULT '');
           CREATE INDEX matches_open ON matches(ended_at);
           CREATE TABLE match_stats (
             account_id INTEGER NOT NULL REFERENCES accounts(idx),
             match_id TEXT NOT NULL REFERENCES matches(match_id),
             game_type INTEGER NOT NULL,
             ended_at INTEGER NOT NULL,
             points INTEGER NOT NULL,
             innings INTEGER NOT NULL,
             high_run INTEGER NOT NULL,
             won INTEGER NOT NULL,
             ranked INTEGER NOT NULL,
             PRIMARY KEY (account_id, match_id));
           CREATE INDEX match_stats_by_time ON match_stats(ended_at);)",
    };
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
        // Online matches and what each player did in them. `matches` gets its row when a
        // match starts and its end (ended_at, winner, end_reason) when it ends: a row whose
        // ended_at is NULL is a match the server stopped in the middle of, ended without a
        // winner and refunded at the next start. `match_stats` holds one row per player of
        // every match played to its end, written by the match room in the transaction that
        // ends the match; the rankings read it. Its columns: account_id (accounts.idx),
        // match_id (matches.match_id), game_type (0 three-cushion, 1 four-ball, 2 eight-ball),
        // ended_at (UTC seconds since 1970), points, innings, high_run, won (0/1) and ranked
        // (1 for a ranking match, 0 for friendly and private ones). Times are UTC seconds.
        R"(CREATE TABLE matches (
             match_id TEXT PRIMARY KEY,
             game_type INTEGER NOT NULL,
             type_db INTEGER NOT NULL,
             ranked INTEGER NOT NULL,
             player0 BIGINT NOT NULL REFERENCES accounts(idx),
             player1 BIGINT NOT NULL REFERENCES accounts(idx),
             started_at BIGINT NOT NULL,
             ended_at BIGINT,
             winner BIGINT,
             end_reason TEXT NOT NULL DEFAULT '');
           CREATE INDEX matches_open ON matches(ended_at);
           CREATE TABLE match_stats (
             account_id BIGINT NOT NULL REFERENCES accounts(idx),
             match_id TEXT NOT NULL REFERENCES matches(match_id),
             game_type INTEGER NOT NULL,
             ended_at BIGINT NOT NULL,
             points INTEGER NOT NULL,
             innings INTEGER NOT NULL,
             high_run INTEGER NOT NULL,
             won INTEGER NOT NULL,
             ranked INTEGER NOT NULL,
             PRIMARY KEY (account_id, match_id));
           CREATE INDEX match_stats_by_time ON match_stats(ended_at);)",
    };
    return dialect == SqlDialect::SQLite ? sqlite : postgres;
}

} // namespace srv
