#pragma once
// The rewarded-video offers (EVENT_VIDEO_AD).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_Event_Video_AD {
    struct INFO {
        std::string Type{}; // offer name, sent back with the reward request
        int Chalk = 0;
        int Gold = 0;
        float RemainingTime = 0; // seconds until the offer is available again

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Event_Video_AD> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Event_Video_AD&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
