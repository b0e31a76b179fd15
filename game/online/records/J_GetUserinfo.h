#pragma once
// Another player's card (GET_USERINFO).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/online/records/NationISO2.h"

struct J_GetUserinfo {
    std::string Nickname{};
    std::string NationISO2{};
    std::string PicURL{}; // picture address
    std::int64_t Rank = 0;
    std::int64_t RankWeekly = 0;
    std::int64_t RankMonthly = 0;
    float PointsAverage = 0;
    float WinRate = 0; // 0 to 1
    std::int64_t WinningPoints = 0;
    std::vector<std::string> m_ItemNames{}; // the player's equipped item names

    // The flag picture name: the code in lower case, or "_United Nations" without one.
    std::string GetNationISO2() const { return NationFlagName(NationISO2); }

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_GetUserinfo> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_GetUserinfo&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
