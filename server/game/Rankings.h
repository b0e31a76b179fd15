#pragma once
// Rankings and statistics from the per-match rows of match_stats (one row per player and
// finished match, written at the match's end): the periods and their UTC boundaries, the
// ranking table of a period, and the records RANKING, MYINFO and GET_USERINFO answer with.
//
// Periods (the RANKING request's key 1): 0 the UTC day, 1 the week from Monday 00:00 UTC,
// 2 the calendar month, 3 the season, a quarter of the year (January, April, July and
// October 1st, 00:00 UTC). A match counts in the period its end falls in.
//
// Only ranking matches place a player (friendly and private ones count in the statistics,
// not in the rankings). The table is ordered by the winning points won in the period (each
// ranked win earns its room type's WinningPoints), then wins, then the average (points per
// inning), then the older account first. Deleted accounts are left out.

#include "game/online/records/J_GameType.h"
#include "server/store/AccountStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace srv {

enum class RankPeriod { Day = 0, Week = 1, Month = 2, Season = 3 };

// [start, end) in UTC seconds of the period that holds `now`.
std::pair<std::int64_t, std::int64_t> PeriodBounds(RankPeriod period, std::int64_t now);

struct RankEntry {
    std::int64_t Account = 0;
    std::int64_t Rank = 0; // from 1
    std::int64_t Matches = 0, Wins = 0, Points = 0, Innings = 0, HighRun = 0, WinningPoints = 0;
    float Average() const {
        return Innings > 0 ? static_cast<float>(Points) / static_cast<float>(Innings) : 0.0f;
    }
    float WinRate() const {
        return Matches > 0 ? static_cast<float>(Wins) / static_cast<float>(Matches) : 0.0f;
    }
};

// The ranking of the period holding `now`, best first.
std::vector<RankEntry> RankTable(AccountStore& store, RankPeriod period, std::int64_t now,
                                 const std::vector<J_GameType::INFO>& types);

// One player's place in the period holding `now` (from 1; 0 when not placed), by a query of
// its own: the same order as RankTable, without reading the table.
std::int64_t PlayerRank(AccountStore& store, RankPeriod period, std::int64_t now,
                        const std::vector<J_GameType::INFO>& types, std::int64_t account);
// The same for several periods, the player's own sums read in one query.
std::vector<std::int64_t> PlayerRanks(AccountStore& store, const std::vector<RankPeriod>& periods,
                                      std::int64_t now, const std::vector<J_GameType::INFO>& types,
                                      std::int64_t account);

// The records, as JSON texts. RANKING: entries from `position` (at most 50), and the asking
// player's own entry appended when placed. MYINFO: the week, month and season, and the bests.
// GET_USERINFO: none when the account does not exist or is deleted.
std::string RankingJson(AccountStore& store, RankPeriod period, std::int64_t position, std::int64_t asking,
                        std::int64_t now, const std::vector<J_GameType::INFO>& types);
std::string MyinfoJson(AccountStore& store, std::int64_t account, std::int64_t now,
                       const std::vector<J_GameType::INFO>& types);
std::optional<std::string> UserinfoJson(AccountStore& store, std::int64_t account, std::int64_t now,
                                        const std::vector<J_GameType::INFO>& types);

} // namespace srv
