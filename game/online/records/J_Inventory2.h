#pragma once
// The compact inventory: owned item ids per kind and the equipped ones.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_Inventory2 {
    std::vector<int> Cue{};
    std::vector<int> Chalk{};
    std::vector<int> Ball{};
    int Cue_Used = 0;
    int Chalk_Used = 0;
    int Ball_Used = 0;
    int ErrorCode = 0;
    std::int64_t Cur_Chalk = 0;
    std::int64_t Cur_Gold = 0;

    // Whether the id is owned, looking in Cue, then Chalk, then Ball.
    bool HasItem(int Idx) const;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Inventory2> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Inventory2&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
