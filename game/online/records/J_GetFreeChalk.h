#pragma once
// The free-chalk offer: -1 in both fields means no answer yet.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_GetFreeChalk {
    std::int64_t Chalk = -1;
    int LeftSec = -1;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_GetFreeChalk> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_GetFreeChalk&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
