#pragma once
// Whether an account exists to take over (ACCOUNT_MIGRATION_CHECK), and what it holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_AccountMigrationCheck {
    bool Exist = false;
    std::string Nickname{};
    std::int64_t Gold = 0;
    std::int64_t Chalk = 0;
    std::int64_t WinningPoints = 0;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_AccountMigrationCheck> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_AccountMigrationCheck&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
