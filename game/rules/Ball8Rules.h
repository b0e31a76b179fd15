#pragma once
// The eight-ball rules as values: whose balls are whose, the classification of a shot into a
// result code from the shot's facts, and the practice game's decision once the balls stopped.
// U_Ball8 keeps the rule state of the table and calls these; so do the practice driver's
// checks, the tests and, later, the server's judge.
//
// Ball numbers: 1-7 solids, 8 the eight, 9-15 stripes, 16 the cue ball. A contact list holds the
// other ball's number per ball contact and 255 per cushion or pocket contact.

#include "game/rules/CUSHION.h"
#include "game/rules/ResultCheckCount.h"

#include <optional>
#include <span>
#include <vector>

namespace ball8 {

inline constexpr int kEight = 8;
inline constexpr int kCueBall = 16;
inline constexpr int kCushionEntry = 255;

// The local player's group (U_Ball8.BALL_GROUP).
enum class BALL_GROUP : int { OPEN = 0, SOLIDS = 1, STRIPES = 2 };

// The group state as the striking player sees it.
struct Groups {
    BALL_GROUP local = BALL_GROUP::OPEN; // the local player's group
    bool strikerIsLocal = true;          // practice, or this player's own turn
    std::span<const int> solids;         // solids still on the table
    std::span<const int> stripes;        // stripes still on the table
};

// The striking player's group balls still on the table (the stripes while the table is open).
std::span<const int> MyBalls(const Groups& g);
// Whether the striking player may count this ball as theirs: never the cue ball; the 8 once
// their group is cleared; any ball on an open table.
bool IsMyGroupBall(const Groups& g, int ball);

// What happened in the shot so far.
struct ShotFacts {
    std::span<const int> cueHits;  // the cue ball's contact list
    std::span<const int> pocketed; // balls pocketed in this shot, in order
    bool anyBallRailed = false;    // an active ball of the rack has a cushion entry
};

// The shot's result code. Fouls pass the limiter with Limit (1 for the live check while the
// balls run, 0 for the final one).
CUSHION Classify(const Groups& g, const ShotFacts& shot, ResultCheckCount& limiter, int Limit);

// The cue ball touched, during the shot, a ball that is neither the 8 nor one the striker may
// hit first.
bool HitOtherBall(const Groups& g, std::span<const int> cueHits);

// The practice game's rule step once the balls stopped.
struct PracticeOutcome {
    enum class End {
        NONE,         // play on: select the next ball
        RESTART,      // the 8 on an open table: foul, the rack starts again
        LOSE,         // the 8 too early, or with a foul
        WIN,          // the 8 cleanly, the group cleared
        BALL_IN_HAND, // the cue ball went down
    };
    End end = End::NONE;
    std::optional<BALL_GROUP> group; // the group this shot assigned
    std::vector<int> removed;        // object balls to take off the group lists (not 8, not 16)
};
// `shotCount` is the strokes since the rack including this one (1 for the break).
PracticeOutcome JudgePractice(const Groups& before, std::span<const int> pocketed,
                              std::span<const int> cueHits, int shotCount);

} // namespace ball8
