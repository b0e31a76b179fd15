#pragma once
// What a carom shot scored, read from the cue ball's contact list: one entry per contact in
// order, the other ball's number (white 0, yellow 10, red 20, second red 30) or 255 for a
// cushion. The cue asks these live at each contact of the cue ball (to announce at once) and
// once more when the balls have stopped (the turn's result).

#include "game/rules/CUSHION.h"
#include "game/rules/ResultCheckCount.h"

#include <vector>

namespace carom {

inline constexpr int kCushionEntry = 255;

// Colour index of a ball number: 0 white, 1 yellow, 2 red, 3 second red.
constexpr int ColourIndex(int ballNumber) {
    return ballNumber / 10;
}
int CushionCount(const std::vector<int>& hitInfo);

// Three-cushion: both object balls, and at least three cushions before the second one.
CUSHION CheckCushion3(const std::vector<int>& hitInfo);
// Four-ball: both reds without touching the other cue ball. The result passes through the
// limiter with Limit (0: unchanged; the live check passes 1 so each code is reported once).
CUSHION CheckBall4(const std::vector<int>& hitInfo, ResultCheckCount& limiter, int Limit);

// Four-ball: a point adds to the player's run while penalty shots are played or the player's
// score is still below the win point; at or past it the final three-cushion phase scores.
constexpr bool Ball4PointAddsToRun(bool penaltyShots, int myPoints, int winPoint) {
    return penaltyShots || myPoints < winPoint;
}

} // namespace carom
