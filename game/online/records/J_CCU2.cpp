/*
 * Holds the JSON mapping of the user counts and the sums and lookups over them. The nested INFO
 * entries have their own Fields beside that of the outer record. Get maps a game type to an entry,
 * GetRanking builds on it, and the totals walk all entries; with fewer than two entries these give
 * zero counts.
 */
#include "game/online/records/J_CCU2.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_CCU2::INFO::Fields(Self& r, V& v) {
    v("Single", r.Single);
    v("Friendly", r.Friendly);
    v("Private", r.Private);
    v("Ranking", r.Ranking);
}

template <class Self, class V> void J_CCU2::Fields(Self& r, V& v) {
    v("TotalMaster", r.TotalMaster);
    v("GameRoom", r.GameRoom);
    v("m_Info", r.m_Info);
}

std::optional<J_CCU2> J_CCU2::FromJSON(std::string_view text) {
    return ReadRecord<J_CCU2>(text, "J_CCU2");
}

std::string J_CCU2::ToJSON() const {
    return WriteRecord(*this);
}

// Single is kept, and Ranking keeps its length; only its elements go to 0.
void J_CCU2::INFO::ResetNetworkGameCount() {
    Friendly = 0;
    Private = 0;
    for (int& count : Ranking)
        count = 0;
}

J_CCU2::INFO J_CCU2::Get(int GType) const {
    if (m_Info.size() < 2) return {};
    // Types 1 and 21 give entry 1, types 2 and 22 entry 2; 7 falls back to entry 0.
    size_t index = 0;
    if (GType >= 0 && GType <= 2)
        index = static_cast<size_t>(GType);
    else if (GType == 22)
        index = 2;
    else if (GType == 21)
        index = 1;
    // Two entries and an eight-ball question: no such entry, so no counts (never past the end).
    if (index >= m_Info.size()) return {};
    return m_Info[index];
}

int J_CCU2::GetRanking(int GType, int Idx) const {
    if (m_Info.size() < 2) return 0;
    const INFO entry = Get(GType);
    if (Idx < 0 || static_cast<size_t>(Idx) >= entry.Ranking.size()) return 0;
    return entry.Ranking[static_cast<size_t>(Idx)];
}

int J_CCU2::GetTotalRanking() const {
    if (m_Info.size() < 2) return 0;
    int total = 0;
    // Only element 0 is added, as it already is the discipline's total; adding the rooms would
    // count them twice.
    for (const INFO& entry : m_Info)
        if (!entry.Ranking.empty()) total += entry.Ranking[0];
    return total;
}

int J_CCU2::GetTotalFriendlyPrivate() const {
    if (m_Info.size() < 2) return 0;
    int total = 0;
    for (const INFO& entry : m_Info)
        total += entry.Friendly + entry.Private;
    return total;
}

int J_CCU2::GetTotalSingle() const {
    if (m_Info.size() < 2) return 0;
    int total = 0;
    for (const INFO& entry : m_Info)
        total += entry.Single;
    return total;
}
