#pragma once
// The player's own statistics (MYINFO): one entry per ranking period, then the bests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_Myinfo {
    // Entry 0 is the weekly period, 1 the monthly, 2 the season.
    struct INFO {
        std::int64_t Rank = 0;
        float PointsAverage = 0;
        float WinRate = 0;
        std::int64_t Highrun = 0;
        std::int64_t WinningPoints = 0;

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};
    std::int64_t BestWeelkyRank = 0;
    std::int64_t BestMonthlyRank = 0;
    std::int64_t BestSeasonRank = 0;
    std::int64_t BestWinStreak = 0;
    std::int64_t BestHighrun = 0;
    std::int64_t TotalWin = 0;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Myinfo> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Myinfo&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
