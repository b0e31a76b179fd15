#pragma once
// The start of a match (MATCH_START): the first entry is the player who breaks; in eight-ball
// BallNumbers is the rack order agreed for both devices.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Texture;
} // namespace eng

struct J_MatchStart {
    struct INFO {
        std::int64_t IdxDB = 0;
        std::string ID{};                                   // game id
        std::string Cue{};                                  // the player's cue item name
        std::shared_ptr<const eng::Texture> m_CueTexture{}; // the loaded cue picture; not part of the JSON

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};
    std::vector<int> BallNumbers{}; // eight-ball: the 15 object balls in rack order

    void Add(std::int64_t IdxDB, std::string ID, std::string Cue);

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_MatchStart> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_MatchStart&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
