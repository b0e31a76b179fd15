#include "game/rules/Ball8Rules.h"

#include <algorithm>

namespace ball8 {

namespace {

bool Contains(std::span<const int> list, int n) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

// The group's lists without the given balls: what the striker has left once they are down.
Groups Without(const Groups& g, std::span<const int> gone, std::vector<int>& solids,
               std::vector<int>& stripes) {
    solids.clear();
    stripes.clear();
    for (int b : g.solids)
        if (!Contains(gone, b)) solids.push_back(b);
    for (int b : g.stripes)
        if (!Contains(gone, b)) stripes.push_back(b);
    Groups out = g;
    out.solids = solids;
    out.stripes = stripes;
    return out;
}

} // namespace

std::span<const int> MyBalls(const Groups& g) {
    const bool solids = g.local == BALL_GROUP::SOLIDS;
    if (g.strikerIsLocal) return solids ? g.solids : g.stripes;
    return solids ? g.stripes : g.solids;
}

bool IsMyGroupBall(const Groups& g, int ball) {
    if (ball == kCueBall) return false;
    if (ball == kEight) return MyBalls(g).empty();
    if (g.local == BALL_GROUP::OPEN) return true;
    const bool solid = ball < kEight;
    bool mineIsSolids = g.local == BALL_GROUP::SOLIDS;
    if (!g.strikerIsLocal) mineIsSolids = !mineIsSolids;
    return mineIsSolids ? solid : !solid;
}

CUSHION Classify(const Groups& g, const ShotFacts& shot, ResultCheckCount& limiter, int Limit) {
    const bool eightIn = Contains(shot.pocketed, kEight);
    const bool cueIn = Contains(shot.pocketed, kCueBall);
    if (eightIn) {
        if (g.local == BALL_GROUP::OPEN) return CUSHION::BALL8_OPEN_IN_8;
        if (cueIn) return CUSHION::BALL8_IN_WHITE;
        // A pot of the 8 with the groups assigned is judged by the rule step or the server.
    } else if (cueIn) {
        return CUSHION::BALL8_IN_WHITE;
    }
    if (shot.cueHits.empty()) return CUSHION::BALL8_FOUL_NOTHIT;

    int first = 0;
    bool railed = false;
    for (int e : shot.cueHits) {
        if (e < kCushionEntry && first == 0) first = e;
        if (e >= kCushionEntry) railed = true;
    }
    const bool open = g.local == BALL_GROUP::OPEN;
    const bool touched = first != 0;
    const bool hit8 = first == kEight && !MyBalls(g).empty();
    // A shot that touched no ball is a miss, whichever group the player has.
    const bool hitOther = touched && !open && !IsMyGroupBall(g, first);

    // On an open table any pocketed ball counts; otherwise the striker's own, and the 8 once
    // their group is cleared (a clean pot of the 8 is the winning shot, not a foul).
    bool ownPocketed = false;
    for (int b : shot.pocketed)
        if (b != kCueBall && (open || IsMyGroupBall(g, b))) ownPocketed = true;
    const bool noRail = touched && !railed && !ownPocketed && !shot.anyBallRailed;

    if (hit8) return limiter.SetResult(CUSHION::BALL8_FOUL_HIT_8, Limit);
    if (hitOther) return limiter.SetResult(CUSHION::BALL8_FOUL_HIT_OTHER, Limit);
    if (noRail) return CUSHION::BALL8_FOUL_NOTHIT_CUSHION;
    if (touched) return CUSHION::NONE;
    return CUSHION::BALL8_FOUL_NOTHIT;
}

bool HitOtherBall(const Groups& g, std::span<const int> cueHits) {
    for (int e : cueHits)
        if (e < kCushionEntry && e != kEight && !IsMyGroupBall(g, e)) return true;
    return false;
}

PracticeOutcome JudgePractice(const Groups& before, std::span<const int> pocketed,
                              std::span<const int> cueHits, int shotCount) {
    PracticeOutcome out;
    const bool eightIn = Contains(pocketed, kEight);
    const bool cueIn = Contains(pocketed, kCueBall);
    for (int b : pocketed)
        if (b != kEight && b != kCueBall) out.removed.push_back(b);

    Groups g = before;
    if (g.local == BALL_GROUP::OPEN) {
        if (eightIn) {
            out.end = PracticeOutcome::End::RESTART;
            return out;
        }
        // Pocketing on the break assigns no group.
        if (!out.removed.empty() && shotCount > 1) {
            out.group = out.removed.front() < kEight ? BALL_GROUP::SOLIDS : BALL_GROUP::STRIPES;
            g.local = *out.group;
        }
    }
    std::vector<int> solids, stripes;
    const Groups after = Without(g, out.removed, solids, stripes);
    if (eightIn) {
        const bool early = !MyBalls(after).empty();
        const bool foul = !out.removed.empty() || cueIn || HitOtherBall(after, cueHits);
        out.end = early || foul ? PracticeOutcome::End::LOSE : PracticeOutcome::End::WIN;
    } else if (cueIn) {
        out.end = PracticeOutcome::End::BALL_IN_HAND;
    }
    return out;
}

} // namespace ball8
