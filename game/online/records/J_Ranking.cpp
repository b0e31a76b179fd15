/*
 * Turns a ranking page into JSON and back; one Fields list per struct binds keys to members for
 * both directions, so a changed key affects reading and writing alike.
 */
#include "game/online/records/J_Ranking.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Ranking::INFO::Fields(Self& r, V& v) {
    v("IdxDB", r.IdxDB);
    v("PicURL", r.PicURL);
    v("Rank", r.Rank);
    v("NationISO2", r.NationISO2);
    v("Nickname", r.Nickname);
    v("PointsAverage", r.PointsAverage);
    v("WinRate", r.WinRate);
    v("WinningPoints", r.WinningPoints);
    v("TotalWinningPoints", r.TotalWinningPoints);
    v("Highrun", r.Highrun);
}

template <class Self, class V> void J_Ranking::Fields(Self& r, V& v) {
    // m_Info is an array of objects, with INFO::Fields laying out each row.
    v("m_Info", r.m_Info);
}

std::optional<J_Ranking> J_Ranking::FromJSON(std::string_view text) {
    return ReadRecord<J_Ranking>(text, "J_Ranking");
}

std::string J_Ranking::ToJSON() const {
    return WriteRecord(*this);
}
