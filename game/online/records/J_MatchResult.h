#pragma once
// The end of a match (MATCH_RESULT), one entry per player.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/online/records/NationISO2.h"

struct J_MatchResult {
    struct INFO {
        int Idx = 0; // player index in the match
        std::int64_t IdxDB = 0;
        std::string ID{};
        std::string Nickname{};
        std::string NationISO2{};
        int MatchRank = 0; // 0 the winner, otherwise a loser
        int Points = 0;    // four-ball shows ten times this
        int LastCushionPoints = 0;
        int PenaltyPoints = 0;
        std::int64_t Inning = 0; // innings played
        int Highrun = 0;
        int WinningPoints = 0;               // winning points of this match
        std::int64_t TotalWinningPoints = 0; // total after the match
        int Gold = 0;                        // chips after the match
        int AddWinningPoints = 0;
        int AddGold = 0;
        bool Giveup = false;
        // The flag picture name: the code in lower case, or "_United Nations" without one.
        std::string GetNationISO2() const { return NationFlagName(NationISO2); }

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_MatchResult> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_MatchResult&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
