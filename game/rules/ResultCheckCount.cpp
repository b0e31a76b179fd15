/*
 * Limits how often a result code is reported by counting each one in a map.
 */
#include "game/rules/ResultCheckCount.h"

void ResultCheckCount::Reset() {
    m_Count.clear();
    for (int c = static_cast<int>(CUSHION::BEGIN); c <= static_cast<int>(CUSHION::TWO_CUSHION); ++c)
        m_Count[static_cast<CUSHION>(c)] = 0;
}

CUSHION ResultCheckCount::SetResult(CUSHION Result, int Limit) {
    if (Limit <= 0) return Result;
    // A code not in the map starts at 0; with Limit 1 its second call gives NONE.
    int& n = m_Count[Result];
    n += 1;
    return n <= Limit ? Result : CUSHION::NONE;
}

int ResultCheckCount::Count(CUSHION Result) const {
    auto it = m_Count.find(Result);
    return it == m_Count.end() ? 0 : it->second;
}
