/*
 * Maps the players of a match room to JSON and back, with an object for each entry.
 */
#include "game/online/records/J_MatchUserinfo.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_MatchUserinfo::INFO::Fields(Self& r, V& v) {
    v("ID", r.ID);
    v("Nickname", r.Nickname);
    // Equality compares this raw code, so "KR" and "kr" differ although both give the flag name
    // "kr".
    v("NationISO2", r.NationISO2);
    v("Rank", r.Rank);
    v("Weekly", r.Weekly);
    v("PointsAverage", r.PointsAverage);
    v("WinRate", r.WinRate);
    v("WinningPoints", r.WinningPoints);
    v("Gold", r.Gold);
}

template <class Self, class V> void J_MatchUserinfo::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
}

std::optional<J_MatchUserinfo> J_MatchUserinfo::FromJSON(std::string_view text) {
    return ReadRecord<J_MatchUserinfo>(text, "J_MatchUserinfo");
}

std::string J_MatchUserinfo::ToJSON() const {
    return WriteRecord(*this);
}
