#pragma once
// The purse after a chalk-for-chips exchange or a chalk change (CHALK_CHIP, CHARGE_RESULT). The
// client copies Chalk, ChalkFree and Gold into its J_Userinfo.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_ChalkChip {
    std::int64_t Chalk = 0;
    std::int64_t ChalkFree = 0;
    std::int64_t Gold = 0;
    std::int64_t EarnedChalk = 0;
    std::int64_t EarnedGold = 0;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_ChalkChip> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_ChalkChip&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
