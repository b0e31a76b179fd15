#pragma once
// The current championship (CHAMPINFO).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_ChampInfo {
    std::string StartDate{};
    std::string EndDate{};
    std::string Title{};
    std::string Prize{};
    int Round = 0;

    // Players left in the round: 32, 16, 8, 4, 2 for Round 0 to 4 (clamped).
    int GetRound() const;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_ChampInfo> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_ChampInfo&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
