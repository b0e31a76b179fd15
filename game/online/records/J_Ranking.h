#pragma once
// One page of a ranking table (RANKING).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/online/records/NationISO2.h"

struct J_Ranking {
    struct INFO {
        std::int64_t IdxDB = 0; // database index; asks for the player's card
        std::string PicURL{};
        std::int64_t Rank = 0;
        std::string NationISO2{};
        std::string Nickname{};
        float PointsAverage = 0;
        float WinRate = 0; // 0 to 1
        std::int64_t WinningPoints = 0;
        std::int64_t TotalWinningPoints = 0;
        std::int64_t Highrun = 0;
        // The flag picture name: the code in lower case, or "_United Nations" without one.
        std::string GetNationISO2() const { return NationFlagName(NationISO2); }

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Ranking> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Ranking&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
