#pragma once
// The player's account, pushed by the server (USERINFO) right after the lobby join.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/online/records/NationISO2.h"

struct J_Userinfo {
    std::string DeviceID{}; // the player's game id; the client adopts it
    std::string Nickname{};
    std::string NationISO2{};
    int SysLevel = 0;               // 100 or more: the main menu shows all online users
    std::int64_t Gold = 0;          // chips
    std::int64_t Chalk = 0;         // all chalk, bought and free
    std::int64_t ChalkFree = 0;     // the free part of Chalk
    std::int64_t WinningPoints = 0; // accumulated; the player level derives from it
    std::int64_t Rank = 0;          // season rank
    std::int64_t RankMonthly = 0;
    std::int64_t RankWeekly = 0;
    int ServerVersionCode = 0;  // the shop opens only while this is 10 or less
    int ServerVersion = 0;      // below 25 the client logs out at once
    float InterstialAdTime = 0; // seconds between two interstitial adverts

    // The bought chalk.
    std::int64_t GetChalk() const { return Chalk - ChalkFree; }
    std::int64_t GetChalkFree() const { return ChalkFree; }
    // The flag picture name: the code in lower case, or "_United Nations" without one.
    std::string GetNationISO2() const { return NationFlagName(NationISO2); }

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Userinfo> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Userinfo&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
