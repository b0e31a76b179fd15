/*
 * Turns a cue ball's contact list into a result code in one pass, where what matters is how many
 * cushions came before the first and the second object ball. The three-cushion check depends on
 * the list alone, while the four-ball check passes its code through the caller's limiter, whose
 * counts change when Limit is above 0.
 */
#include "game/rules/CaromScoring.h"

#include <algorithm>

namespace carom {

int CushionCount(const std::vector<int>& hitInfo) {
    return static_cast<int>(
        std::count_if(hitInfo.begin(), hitInfo.end(), [](int e) { return e >= kCushionEntry; }));
}

// No ball touched is a foul; one ball, or too few cushions, gives NONE. For 255, 255, 10, 255, 20
// remaining is 1 at the first ball, which sets bank, and 0 at the second, so the result is
// BANKSHOT.
CUSHION CheckCushion3(const std::vector<int>& hitInfo) {
    int remaining = 3; // cushions still needed before the second object ball
    int balls = 2;     // object balls still to touch
    int last = -1;     // colour of the last ball touched
    bool bank = false, bank3 = false;
    for (int entry : hitInfo) {
        if (entry >= kCushionEntry) {
            remaining -= 1;
            continue;
        }
        int c = ColourIndex(entry);
        if (balls == 2) {
            if (remaining <= 0)
                bank3 = true;
            else if (remaining < 3)
                bank = true;
        }
        // Touching the same object ball again is not the second ball.
        if (c != last) balls -= 1;
        last = c;
        if (balls <= 0) {
            // Leaves both counters above 0, so failed is true below, and keeps balls away from 2,
            // which would read as a foul.
            if (remaining > 0) balls = remaining = 100; // the second ball came too early
            break;
        }
    }
    if (balls == 2) return CUSHION::FOUL;
    bool failed = balls > 0 || remaining > 0;
    if (failed) return CUSHION::NONE;
    if (bank3) return CUSHION::BANKSHOT3;
    if (bank) return CUSHION::BANKSHOT;
    return CUSHION::CUSHION;
}

CUSHION CheckBall4(const std::vector<int>& hitInfo, ResultCheckCount& limiter, int Limit) {
    int cushions = 0;
    bool red2open = true, red3open = true;
    bool cushionFirst = false, threeFirst = false, direct = false, one = false, two = false, many = false;
    for (int entry : hitInfo) {
        if (entry >= kCushionEntry) {
            if (red2open && red3open) {
                if (cushions == 0) cushionFirst = true;
                if (cushions + 1 > 2) threeFirst = true;
            }
            cushions += 1;
            continue;
        }
        int c = ColourIndex(entry);
        // Ends the check at once, even when both reds were already touched.
        if (c == 0 || c == 1) return limiter.SetResult(CUSHION::BALL4_FOUL_HIT_OTHER, Limit);
        if (c != 2 && c != 3) continue;
        if (!red2open && !red3open) continue;
        bool wasOpen = c == 2 ? red2open : red3open;
        (c == 2 ? red2open : red3open) = false;
        if (wasOpen && !red2open && !red3open) {
            if (cushions == 0)
                direct = true;
            else if (cushions == 1)
                one = true;
            else if (cushions == 2)
                two = true;
            else
                many = true;
        }
    }
    CUSHION result;
    // The cushion-first flags count only with three or more cushions before the second red: 255,
    // 20, 30 is ONE_CUSHION, but 255, 20, 255, 255, 30 is BANKSHOT.
    if (red2open && red3open)
        result = CUSHION::BALL4_FOUL;
    else if (many)
        result = threeFirst ? CUSHION::BANKSHOT3 : cushionFirst ? CUSHION::BANKSHOT : CUSHION::CUSHION;
    else if (two)
        result = CUSHION::TWO_CUSHION;
    else if (one)
        result = CUSHION::ONE_CUSHION;
    else if (direct)
        result = CUSHION::DIRECT;
    else
        result = CUSHION::NONE;
    return limiter.SetResult(result, Limit);
}

} // namespace carom
