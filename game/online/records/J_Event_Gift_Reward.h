#pragma once
// The reward for a gift offer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_Event_Gift_Reward {
    std::string Type{};
    std::int64_t Chalk = 0;
    std::int64_t Gold = 0;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Event_Gift_Reward> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Event_Gift_Reward&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
