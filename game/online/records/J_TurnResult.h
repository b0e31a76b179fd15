#pragma once
// The striker's judgement of a turn, sent to the server with TURN_RESULT.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_TurnResult {
    int Cushion = 0;          // the turn result, a CUSHION code
    int TurnCount = 0;        // the turn this result belongs to
    std::vector<int> Balls{}; // eight-ball: every ball pocketed so far; empty otherwise

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_TurnResult> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_TurnResult&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
