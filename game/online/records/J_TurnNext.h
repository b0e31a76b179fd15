#pragma once
// The server's answer to a judged turn (TURN_NEXT): scores, who shoots next, and the phase
// flags of the match.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_TurnNext {
    struct INFO {
        std::string ID{};
        std::int64_t Points = 0;
        std::int64_t Hightrun = 0; // the player's high run
        std::int64_t PenaltyPoints = 0;
        bool LastCushionNotice = false; // four-ball: the final three-cushion notice applies
        int WinPoint = 0;               // points to win
        std::vector<int> Balls{};       // eight-ball: this player's group (below 8 solids, else stripes)

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::string ID{}; // game id of the next striker
    std::int64_t Inning = 0;
    bool WhiteBall = false;           // the next striker plays the white ball (false: yellow)
    int m_ResultCushion = 0;          // the CUSHION result just judged; -1 in carom resets the balls
    int TurnCount = 0;                // the new turn number
    std::vector<int> InPocketBalls{}; // eight-ball: every ball pocketed so far
    std::vector<INFO> m_Info{};       // one entry per player
    bool EqualizingInning = false;
    bool PenaltyShots = false;
    bool End = false; // the match is over: the last turn message

    // The entry of that player, or none.
    const INFO* Get(std::string_view ID) const;
    INFO* Get(std::string_view ID);

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_TurnNext> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_TurnNext&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
