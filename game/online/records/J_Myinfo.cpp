/*
 * Maps the player's statistics to JSON and back, the period entries first and then the bests.
 */
#include "game/online/records/J_Myinfo.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Myinfo::INFO::Fields(Self& r, V& v) {
    v("Rank", r.Rank);
    v("PointsAverage", r.PointsAverage);
    v("WinRate", r.WinRate);
    v("Highrun", r.Highrun);
    v("WinningPoints", r.WinningPoints);
}

template <class Self, class V> void J_Myinfo::Fields(Self& r, V& v) {
    // Entries carry no period label: position alone tells them apart, so the order weekly,
    // monthly, season must be kept when the list is built.
    v("m_Info", r.m_Info);
    v("BestWeelkyRank", r.BestWeelkyRank);
    v("BestMonthlyRank", r.BestMonthlyRank);
    v("BestSeasonRank", r.BestSeasonRank);
    v("BestWinStreak", r.BestWinStreak);
    v("BestHighrun", r.BestHighrun);
    v("TotalWin", r.TotalWin);
}

std::optional<J_Myinfo> J_Myinfo::FromJSON(std::string_view text) {
    return ReadRecord<J_Myinfo>(text, "J_Myinfo");
}

std::string J_Myinfo::ToJSON() const {
    return WriteRecord(*this);
}
