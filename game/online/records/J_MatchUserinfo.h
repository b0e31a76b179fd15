#pragma once
// The two players of a match room (MATCH_USERINFO).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/online/records/NationISO2.h"

struct J_MatchUserinfo {
    struct INFO {
        std::string ID{}; // game id
        std::string Nickname{};
        std::string NationISO2{};
        std::int64_t Rank = 0;
        std::int64_t Weekly = 0;
        float PointsAverage = 0;
        float WinRate = 0;
        std::int64_t WinningPoints = 0;
        std::int64_t Gold = 0;
        // The flag picture name: the code in lower case, or "_United Nations" without one.
        std::string GetNationISO2() const { return NationFlagName(NationISO2); }

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_MatchUserinfo> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_MatchUserinfo&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
