#pragma once
// The gift offers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_Event_Gift {
    struct INFO {
        std::string Type{};
        int Gold = 0;
        std::string EndDate{}; // UTC
        // EndDate in the device's local time, "yyyy-MM-dd HH:mm:ss"; empty when it is not a date.
        std::string GetRemainingTime() const;
        std::string GetRemainingTime(double utcOffsetHours) const;

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Event_Gift> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Event_Gift&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
