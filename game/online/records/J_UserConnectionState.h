#pragma once
// A player's connection state in a room.

#include <optional>
#include <string>
#include <string_view>

struct J_UserConnectionState {
    bool Inactive = false;
    bool Rejoin = false;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_UserConnectionState> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_UserConnectionState&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
