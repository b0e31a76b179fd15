#pragma once
// The result limiter: how often each result code was returned by a live check during the
// current shot, so that a foul or a point is announced once per shot however many contacts
// repeat it. The eight-ball rule state holds the one instance (m_ResultCheckCount).

#include "game/rules/CUSHION.h"

#include <map>

struct ResultCheckCount {
    std::map<CUSHION, int> m_Count;

    // Every code from BEGIN to TWO_CUSHION back to 0 (a shot is prepared, the rules reset).
    void Reset();
    // With Limit 0 or less the result unchanged; otherwise it is counted and returned while
    // its count is at most Limit, and NONE after that.
    CUSHION SetResult(CUSHION Result, int Limit);
    int Count(CUSHION Result) const;
};
