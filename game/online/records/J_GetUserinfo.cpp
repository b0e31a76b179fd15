/*
 * Maps one player card to JSON and back.
 */
#include "game/online/records/J_GetUserinfo.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_GetUserinfo::Fields(Self& r, V& v) {
    v("Nickname", r.Nickname);
    // The raw country code goes into the JSON; the flag picture name is worked out by
    // GetNationISO2 on each call and is not stored.
    v("NationISO2", r.NationISO2);
    v("PicURL", r.PicURL);
    v("Rank", r.Rank);
    v("RankWeekly", r.RankWeekly);
    v("RankMonthly", r.RankMonthly);
    v("PointsAverage", r.PointsAverage);
    v("WinRate", r.WinRate);
    v("WinningPoints", r.WinningPoints);
    v("m_ItemNames", r.m_ItemNames);
}

std::optional<J_GetUserinfo> J_GetUserinfo::FromJSON(std::string_view text) {
    return ReadRecord<J_GetUserinfo>(text, "J_GetUserinfo");
}

std::string J_GetUserinfo::ToJSON() const {
    return WriteRecord(*this);
}
