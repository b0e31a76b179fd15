#pragma once
// A set of item ids of one kind.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_ItemIdxs {
    int ItemType = 0;
    std::vector<std::int64_t> Idxs{};

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_ItemIdxs> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_ItemIdxs&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
