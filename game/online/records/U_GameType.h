#pragma once
// The match a player plays or looks for. Its compact JSON text is the matchmaking key: two
// players meet only when their texts are equal character for character, so ToJSON must stay
// exactly as it is (field order, no spaces, integers in decimal).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/rules/GameType.h"

struct U_GameType {
    int m_MatchVersion = 0; // the build's match version: different versions never meet
    int m_TypeDB = 0;       // the ranking room's type id (J_GameType::INFO::Type); 0 outside ranking
    int m_GameType = 0;     // a GameType value
    int m_Idx = 0;          // index of the chosen room in its list
    int m_Price = 0;        // prize
    int m_Chalk = 0;        // entry fee in chalk
    int m_Chip = 0;         // entry fee in chips
    int m_WinPoint = 0;     // points to win
    int m_MaxShotTime = 0;  // seconds per shot
    bool m_Friendly = false;
    std::string m_PrivatePassword{}; // a private match is one with a password
    int m_WinningPoints = 0;         // 0 in every match the client sets up
    bool m_BundleVersion56 = false;  // never set by the client

    bool Is3Cushion() const { return m_GameType == 0 || m_GameType == 20; }
    bool IsBall4() const { return m_GameType == 1 || m_GameType == 21; }
    bool IsBall8() const { return m_GameType == 2 || m_GameType == 22; }
    // The older numbering of game types.
    static bool Is3Cushion_BundleVersion56(int gameType);
    static bool IsBall4_BundleVersion56(int gameType);

    void SetGameType(GameType GType) { m_GameType = static_cast<int>(GType); }
    GameType GetGameType() const { return static_cast<GameType>(m_GameType); }
    bool IsPrivate() const { return !m_PrivatePassword.empty(); }

    void SetSingle() { Reset(); }
    void SetRanking(int MatchVersion, int TypeDB, int Idx, int Price, int Chalk, int Chip, int WinPoint,
                    int MaxShotTime);
    void SetFriendly(int MatchVersion, int WinPoint);
    void SetPrivate(int MatchVersion, std::string Password, int WinPoint);

    // {"m_MatchVersion":1,"m_TypeDB":0,...,"m_BundleVersion56":false}: the thirteen fields in
    // declaration order, compact.
    std::string ToJSON() const;
    // An empty text gives a record of zeros; a text beginning with '{' is read as JSON (none and a
    // warning when malformed); anything else is the older comma-separated form.
    static std::optional<U_GameType> FromJSON(std::string_view text);

    // A fresh eight-ball rack order: ball numbers for rack positions 0 to 14, the 8 in the middle
    // of the third row (position 4) and one solid and one stripe on the back corners (10, 14).
    // Seeded from the clock; the seeded form gives the same rack for the same seed.
    static std::array<int, 15> GetBall8Numbers();
    static std::array<int, 15> GetBall8Numbers(std::uint32_t seed);

    bool operator==(const U_GameType&) const = default;

    template <class Self, class V> static void Fields(Self& r, V& v);

private:
    // Everything but the match version, the game type and the old-numbering flag back to the
    // values of a new match setup.
    void Reset();
    // Idx,Price,Chalk,Chip,WinPoint,MaxShotTime,Friendly,PrivatePassword,GameType
    void SetType(std::string_view text);
};
