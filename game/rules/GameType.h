#pragma once
// The game mode: which discipline and whether it is a ranking (online) or a practice game.
// The game state exposes it as U_State::GameType (an alias of this type); it lives with the
// rules, below the game state, so the server records, the rules and the server's judge use it
// without the rest of the game. Practice values are the ranking values plus 20. Nine-ball,
// snooker and one-cushion are declared only: no part of the game plays them.

enum class GameType : int {
    NONE = -1,
    RANKING_WORLD_LARGE_CUSHION3 = 0,
    RANKING_KOR_MEDIUM_BALL4 = 1,
    RANKING_BALL8 = 2,
    RANKING_BALL9 = 3,
    RANKING_SNOOKER = 4,
    RANKING_CUSHION1 = 5,
    PRACTICE_WORLD_LARGE_CUSHION3 = 20,
    PRACTICE_KOR_MEDIUM_BALL4 = 21,
    PRACTICE_BALL8 = 22,
    PRACTICE_BALL9 = 23,
    PRACTICE_SNOOKER = 24,
    PRACTICE_CUSHION1 = 25,
};

// The enumerator's name as written in the game's data ("PRACTICE_BALL8"); the map scenes are
// named after it. Empty for a value outside the table.
constexpr const char* GameTypeName(GameType type) {
    switch (type) {
    case GameType::NONE:
        return "NONE";
    case GameType::RANKING_WORLD_LARGE_CUSHION3:
        return "RANKING_WORLD_LARGE_CUSHION3";
    case GameType::RANKING_KOR_MEDIUM_BALL4:
        return "RANKING_KOR_MEDIUM_BALL4";
    case GameType::RANKING_BALL8:
        return "RANKING_BALL8";
    case GameType::RANKING_BALL9:
        return "RANKING_BALL9";
    case GameType::RANKING_SNOOKER:
        return "RANKING_SNOOKER";
    case GameType::RANKING_CUSHION1:
        return "RANKING_CUSHION1";
    case GameType::PRACTICE_WORLD_LARGE_CUSHION3:
        return "PRACTICE_WORLD_LARGE_CUSHION3";
    case GameType::PRACTICE_KOR_MEDIUM_BALL4:
        return "PRACTICE_KOR_MEDIUM_BALL4";
    case GameType::PRACTICE_BALL8:
        return "PRACTICE_BALL8";
    case GameType::PRACTICE_BALL9:
        return "PRACTICE_BALL9";
    case GameType::PRACTICE_SNOOKER:
        return "PRACTICE_SNOOKER";
    case GameType::PRACTICE_CUSHION1:
        return "PRACTICE_CUSHION1";
    }
    return "";
}
