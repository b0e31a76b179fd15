#pragma once
// The outcome of an account takeover (ACCOUNT_MIGRATION).

#include <optional>
#include <string>
#include <string_view>

struct J_AccountMigration {
    bool Success = false;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_AccountMigration> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_AccountMigration&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
