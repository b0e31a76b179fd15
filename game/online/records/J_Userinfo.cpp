/*
 * Converts the account record to and from JSON with one key list for both directions. Chalk and
 * ChalkFree travel as sent; the bought part is derived on request and has no key of its own, so it
 * cannot disagree with them.
 */
#include "game/online/records/J_Userinfo.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Userinfo::Fields(Self& r, V& v) {
    v("DeviceID", r.DeviceID);
    v("Nickname", r.Nickname);
    v("NationISO2", r.NationISO2);
    v("SysLevel", r.SysLevel);
    v("Gold", r.Gold);
    v("Chalk", r.Chalk);
    v("ChalkFree", r.ChalkFree);
    v("WinningPoints", r.WinningPoints);
    v("Rank", r.Rank);
    v("RankMonthly", r.RankMonthly);
    v("RankWeekly", r.RankWeekly);
    v("ServerVersionCode", r.ServerVersionCode);
    v("ServerVersion", r.ServerVersion);
    v("InterstialAdTime", r.InterstialAdTime);
}

std::optional<J_Userinfo> J_Userinfo::FromJSON(std::string_view text) {
    return ReadRecord<J_Userinfo>(text, "J_Userinfo");
}

std::string J_Userinfo::ToJSON() const {
    return WriteRecord(*this);
}
