#pragma once
// The next maintenance window (SERVER_MAINTENANCE); an empty StartDate means none.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "game/online/records/RecordDate.h"

struct J_ServerMaintenance {
    std::string StartDate{}; // UTC
    std::string EndDate{};   // UTC
    std::string Memo{};

    // The dates in the device's local time; none when the text is not a date.
    std::optional<RecordDate> GetStartDateLocal() const;
    std::optional<RecordDate> GetEndDateLocal() const;
    // Local start minus the current local time: negative once maintenance has begun; none
    // without a start date.
    std::optional<std::chrono::seconds> RemainingTime() const;
    std::optional<std::chrono::seconds> RemainingTime(RecordDate nowUtc) const;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_ServerMaintenance> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_ServerMaintenance&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
