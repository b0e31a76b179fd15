/*
 * Turns the older user counts into JSON and back through Fields, and gives bounds-checked access
 * to the ranking list.
 */
#include "game/online/records/J_CCU.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_CCU::Fields(Self& r, V& v) {
    v("m_Ranking", r.m_Ranking);
    v("m_Friendly", r.m_Friendly);
    v("m_Private", r.m_Private);
    v("m_SingleGame", r.m_SingleGame);
    v("m_Total", r.m_Total);
}

std::optional<J_CCU> J_CCU::FromJSON(std::string_view text) {
    return ReadRecord<J_CCU>(text, "J_CCU");
}

std::string J_CCU::ToJSON() const {
    return WriteRecord(*this);
}

int J_CCU::GetRanking(int Idx) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (Idx < 0 || static_cast<size_t>(Idx) >= m_Ranking.size()) return 0;
    return m_Ranking[static_cast<size_t>(Idx)];
}
