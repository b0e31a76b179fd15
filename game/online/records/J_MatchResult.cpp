/*
 * Maps the per-player results of a match to JSON and back, with an object for each entry.
 */
#include "game/online/records/J_MatchResult.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_MatchResult::INFO::Fields(Self& r, V& v) {
    v("Idx", r.Idx);
    v("IdxDB", r.IdxDB);
    v("ID", r.ID);
    v("Nickname", r.Nickname);
    v("NationISO2", r.NationISO2);
    // A freshly made entry already holds 0, the winner's value, so code that builds entries must
    // set this for a loser.
    v("MatchRank", r.MatchRank);
    // The plain score travels: 12 is written as 12, and four-ball shows it as 120.
    v("Points", r.Points);
    v("LastCushionPoints", r.LastCushionPoints);
    v("PenaltyPoints", r.PenaltyPoints);
    v("Inning", r.Inning);
    v("Highrun", r.Highrun);
    v("WinningPoints", r.WinningPoints);
    v("TotalWinningPoints", r.TotalWinningPoints);
    v("Gold", r.Gold);
    v("AddWinningPoints", r.AddWinningPoints);
    v("AddGold", r.AddGold);
    v("Giveup", r.Giveup);
}

template <class Self, class V> void J_MatchResult::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
}

std::optional<J_MatchResult> J_MatchResult::FromJSON(std::string_view text) {
    return ReadRecord<J_MatchResult>(text, "J_MatchResult");
}

std::string J_MatchResult::ToJSON() const {
    return WriteRecord(*this);
}
