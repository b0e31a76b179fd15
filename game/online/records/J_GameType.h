#pragma once
// The ranking rooms on offer (GET_GAME_TYPES).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_GameType {
    struct INFO {
        int Type = 0; // the room type's id: 0-99 three-cushion, 100-199 four-ball, 200-299 eight-ball
        int Prize = 0;
        int Chalk = 0; // entry fee in chalk; 0 hides it
        int Chip = 0;  // entry fee in chips
        int WinPoint = 0;
        int MaxShotTime = 0; // seconds per shot
        int WinningPoints = 0;

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_GameType> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_GameType&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
