#pragma once
// The judge of an online match: one pure function from the match so far and the striker's
// reported result to the next state of the match and the TURN_NEXT both players receive.
// No clock, no socket, no store: MatchRoom feeds it and sends what it returns. RULES.md
// beside this file says in a player's words what these functions decide.
//
// The players are fixed at the start: index 0 broke (white ball in carom), index 1 plays
// second (yellow ball).

#include "game/online/records/J_TurnNext.h"
#include "game/rules/Ball8Rules.h"
#include "game/rules/CUSHION.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace srv {

enum class MatchDiscipline { CUSHION3, BALL4, BALL8 };

// The discipline of a U_GameType game type (ranking or practice numbering); none for the
// kinds no match is played in.
std::optional<MatchDiscipline> DisciplineOf(int gameType);

struct MatchPlayer {
    std::string ID;           // game id
    int Points = 0;           // carom points; eight-ball: 1 for the rack won
    int Innings = 0;          // visits to the table
    int Run = 0;              // points (eight-ball: own balls) in the current visit
    int HighRun = 0;          // best run of the match
    int PenaltyPoints = 0;    // points in the penalty shots
    int BallsPotted = 0;      // eight-ball: own group balls this player pocketed
    bool FinalPhase = false;  // four-ball: reached the win point, plays for the last three-cushion
    bool FinalNotice = false; // four-ball: entered the final phase with the turn just judged
    ball8::BALL_GROUP Group = ball8::BALL_GROUP::OPEN;
    int LastCushionPoints = 0; // four-ball: the final three-cushion point (0 or 1)

    bool operator==(const MatchPlayer&) const = default;
};

struct MatchState {
    MatchDiscipline discipline = MatchDiscipline::CUSHION3;
    int WinPoint = 10;
    std::array<MatchPlayer, 2> Players{};
    int Shooter = 0;   // whose turn it is
    int TurnCount = 0; // the turn being played; a result must carry this number
    std::int64_t Inning = 1;
    bool EqualizingInning = false;
    bool PenaltyShots = false;
    int PenaltyShotsTaken = 0; // shots of the penalty phase so far (player 0 shoots the even ones)
    bool End = false;
    int Winner = -1; // -1 while playing, or when the match ended without one
    // Eight-ball: the object balls still on the table and every ball pocketed since the rack.
    std::vector<int> Solids{1, 2, 3, 4, 5, 6, 7};
    std::vector<int> Stripes{9, 10, 11, 12, 13, 14, 15};
    std::vector<int> InPocketBalls{};
    int ShotCount = 0; // eight-ball strokes since the rack (the break is 1)

    bool operator==(const MatchState&) const = default;
};

// A new match: player 0 breaks.
MatchState NewMatch(MatchDiscipline discipline, int winPoint, std::string breaker, std::string second);

// What the striker reported for the turn.
struct ShotOutcome {
    int Cushion = 0;        // a CUSHION code
    std::vector<int> Balls; // eight-ball: every ball the striker's device saw pocketed since the rack
};

struct Judgement {
    bool Accepted = false; // false: the code is not one of this discipline (nothing changes)
    MatchState Next;
    J_TurnNext Message;
};

// Judges one turn. The state must be a running match (End false).
Judgement Judge(const MatchState& state, const ShotOutcome& shot);

// The TURN_NEXT that tells a player the state as it stands, after a turn with its result code.
// `rejoin`: for a player who comes back, every four-ball player in the final phase carries
// LastCushionNotice (after a turn only the one who just entered it).
J_TurnNext TurnMessage(const MatchState& state, int resultCushion, bool rejoin = false);

// Whether the code is one the striker's device can report in this discipline.
bool ValidResult(MatchDiscipline discipline, int cushion);

} // namespace srv
