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
        // Purse and ledger references, money requests applied once, matches' stakes, items,
        // reward cool-downs, settings an operator changes while the server runs.
        R"(ALTER TABLE ledger ADD COLUMN ref TEXT NOT NULL DEFAULT '';
           ALTER TABLE ledger ADD COLUMN gold_before INTEGER NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN gold_after INTEGER NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN chalk_before INTEGER NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN chalk_after INTEGER NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN chalk_free_before INTEGER NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN chalk_free_after INTEGER NOT NULL DEFAULT 0;
           UPDATE ledger SET gold_after = gold_delta, chalk_after = chalk_delta,
             chalk_free_after = chalk_free_delta;
           ALTER TABLE accounts ADD COLUMN picture TEXT NOT NULL DEFAULT '';
           ALTER TABLE accounts ADD COLUMN deleted_at TEXT NOT NULL DEFAULT '';
           CREATE TABLE money_requests (
             account_idx INTEGER NOT NULL,
             request_id TEXT NOT NULL,
             answer TEXT NOT NULL,
             created_at TEXT NOT NULL,
             PRIMARY KEY (account_idx, request_id));
           CREATE TABLE purse_matches (
             match_id TEXT PRIMARY KEY,
             game_type INTEGER NOT NULL,
             account_a INTEGER NOT NULL,
             account_b INTEGER NOT NULL,
             fee_gold INTEGER NOT NULL,
             fee_chalk INTEGER NOT NULL,
             fee_free_a INTEGER NOT NULL,
             fee_free_b INTEGER NOT NULL,
             prize_gold INTEGER NOT NULL,
             winning_points INTEGER NOT NULL,
             state TEXT NOT NULL,
             winner INTEGER NOT NULL DEFAULT 0,
             created_at TEXT NOT NULL,
             settled_at TEXT NOT NULL DEFAULT '');
           CREATE TABLE items_owned (
             account_idx INTEGER NOT NULL,
             item_name TEXT NOT NULL,
             item_type TEXT NOT NULL,
             equipped INTEGER NOT NULL DEFAULT 0,
             acquired_at TEXT NOT NULL,
             PRIMARY KEY (account_idx, item_name));
           CREATE TABLE reward_claims (
             account_idx INTEGER NOT NULL,
             reward_type TEXT NOT NULL,
             claimed_at INTEGER NOT NULL,
             PRIMARY KEY (account_idx, reward_type));
           CREATE TABLE server_settings (
             name TEXT PRIMARY KEY,
             value TEXT NOT NULL);
           CREATE TABLE rank_bests (
             account_idx INTEGER NOT NULL,
             period INTEGER NOT NULL,
             best_rank INTEGER NOT NULL,
             PRIMARY KEY (account_idx, period));)",
        // Online matches and what each player did in them. `matches` gets its row when a
        // match starts and its end (ended_at, winner, end_reason) when it ends: a row whose
        // ended_at is NULL is a match the server stopped in the middle of, ended without a
        // winner and refunded at the next start. `match_stats` holds one row per player of
        // every match played to its end, written by the match room in the transaction that
        // ends the match; the rankings read it. Its columns: account_id (accounts.idx),
        // match_id (matches.match_id), game_type (0 three-cushion, 1 four-ball, 2 eight-ball),
        // ended_at (UTC seconds since 1970), points, innings, high_run, won (0/1) and ranked
        // (1 for a ranking match, 0 for friendly and private ones). One row per player and match.
        // `match_turns` holds every judged turn (the result code, who struck, and the
        // TURN_NEXT the players got, as JSON), committed before the players are told.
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
             account_id INTEGER NOT NULL,
             match_id TEXT NOT NULL,
             game_type INTEGER NOT NULL,
             ended_at INTEGER NOT NULL,
             points INTEGER NOT NULL,
             innings INTEGER NOT NULL,
             high_run INTEGER NOT NULL,
             won INTEGER NOT NULL,
             ranked INTEGER NOT NULL,
             PRIMARY KEY (account_id, match_id));
           CREATE INDEX match_stats_by_time ON match_stats(ended_at);
           CREATE INDEX match_stats_by_account ON match_stats(account_id);
           CREATE TABLE match_turns (
             match_id TEXT NOT NULL,
             turn INTEGER NOT NULL,
             result INTEGER NOT NULL,
             striker TEXT NOT NULL,
             state TEXT NOT NULL,
             at INTEGER NOT NULL,
             PRIMARY KEY (match_id, turn));)",
        // The rankings read ranked rows of one period: friendly and private matches, most of
        // the table, are then not scanned.
        R"(CREATE INDEX match_stats_ranked_by_time ON match_stats(ranked, ended_at);)",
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
        R"(ALTER TABLE ledger ADD COLUMN ref TEXT NOT NULL DEFAULT '';
           ALTER TABLE ledger ADD COLUMN gold_before BIGINT NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN gold_after BIGINT NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN chalk_before BIGINT NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN chalk_after BIGINT NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN chalk_free_before BIGINT NOT NULL DEFAULT 0;
           ALTER TABLE ledger ADD COLUMN chalk_free_after BIGINT NOT NULL DEFAULT 0;
           UPDATE ledger SET gold_after = gold_delta, chalk_after = chalk_delta,
             chalk_free_after = chalk_free_delta;
           ALTER TABLE accounts ADD COLUMN picture TEXT NOT NULL DEFAULT '';
           ALTER TABLE accounts ADD COLUMN deleted_at TEXT NOT NULL DEFAULT '';
           CREATE TABLE money_requests (
             account_idx BIGINT NOT NULL,
             request_id TEXT NOT NULL,
             answer TEXT NOT NULL,
             created_at TEXT NOT NULL,
             PRIMARY KEY (account_idx, request_id));
           CREATE TABLE purse_matches (
             match_id TEXT PRIMARY KEY,
             game_type INTEGER NOT NULL,
             account_a BIGINT NOT NULL,
             account_b BIGINT NOT NULL,
             fee_gold BIGINT NOT NULL,
             fee_chalk BIGINT NOT NULL,
             fee_free_a BIGINT NOT NULL,
             fee_free_b BIGINT NOT NULL,
             prize_gold BIGINT NOT NULL,
             winning_points BIGINT NOT NULL,
             state TEXT NOT NULL,
             winner BIGINT NOT NULL DEFAULT 0,
             created_at TEXT NOT NULL,
             settled_at TEXT NOT NULL DEFAULT '');
           CREATE TABLE items_owned (
             account_idx BIGINT NOT NULL,
             item_name TEXT NOT NULL,
             item_type TEXT NOT NULL,
             equipped INTEGER NOT NULL DEFAULT 0,
             acquired_at TEXT NOT NULL,
             PRIMARY KEY (account_idx, item_name));
           CREATE TABLE reward_claims (
             account_idx BIGINT NOT NULL,
             reward_type TEXT NOT NULL,
             claimed_at BIGINT NOT NULL,
             PRIMARY KEY (account_idx, reward_type));
           CREATE TABLE server_settings (
             name TEXT PRIMARY KEY,
             value TEXT NOT NULL);
           CREATE TABLE rank_bests (
             account_idx BIGINT NOT NULL,
             period INTEGER NOT NULL,
             best_rank BIGINT NOT NULL,
             PRIMARY KEY (account_idx, period));)",
        // Online matches and what each player did in them. `matches` gets its row when a
        // match starts and its end (ended_at, winner, end_reason) when it ends: a row whose
        // ended_at is NULL is a match the server stopped in the middle of, ended without a
        // winner and refunded at the next start. `match_stats` holds one row per player of
        // every match played to its end, written by the match room in the transaction that
        // ends the match; the rankings read it. Its columns: account_id (accounts.idx),
        // match_id (matches.match_id), game_type (0 three-cushion, 1 four-ball, 2 eight-ball),
        // ended_at (UTC seconds since 1970), points, innings, high_run, won (0/1) and ranked
        // (1 for a ranking match, 0 for friendly and private ones). One row per player and match.
        // `match_turns` holds every judged turn (the result code, who struck, and the
        // TURN_NEXT the players got, as JSON), committed before the players are told.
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
             account_id BIGINT NOT NULL,
             match_id TEXT NOT NULL,
             game_type INTEGER NOT NULL,
             ended_at BIGINT NOT NULL,
             points INTEGER NOT NULL,
             innings INTEGER NOT NULL,
             high_run INTEGER NOT NULL,
             won INTEGER NOT NULL,
             ranked INTEGER NOT NULL,
             PRIMARY KEY (account_id, match_id));
           CREATE INDEX match_stats_by_time ON match_stats(ended_at);
           CREATE INDEX match_stats_by_account ON match_stats(account_id);
           CREATE TABLE match_turns (
             match_id TEXT NOT NULL,
             turn INTEGER NOT NULL,
             result INTEGER NOT NULL,
             striker TEXT NOT NULL,
             state TEXT NOT NULL,
             at BIGINT NOT NULL,
             PRIMARY KEY (match_id, turn));)",
        R"(CREATE INDEX match_stats_ranked_by_time ON match_stats(ranked, ended_at);)",
    };
    return dialect == SqlDialect::SQLite ? sqlite : postgres;
}

} // namespace srv
