#pragma once
// The reward for a watched video (EVENT_VIDEO_AD_REWARD), with the new totals.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_Event_Video_Ad_Reward {
    std::string Type{};
    std::int64_t Chalk = 0;
    std::int64_t ChalkFree = 0;
    std::int64_t Gold = 0;
    float RemainingTime = 0;
    std::int64_t EarnedChalk = 0;
    std::int64_t EarnedGold = 0;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Event_Video_Ad_Reward> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Event_Video_Ad_Reward&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
