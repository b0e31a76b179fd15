#pragma once
// The outcome of an account deletion (the client acts on DELETE_ACCOUNT without reading it).

#include <optional>
#include <string>
#include <string_view>

struct J_DeleteAccount {
    bool Success = false;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_DeleteAccount> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_DeleteAccount&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
