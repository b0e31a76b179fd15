/*
 * Carries the remote settings between JSON text and a flat struct through one key list shared by
 * both directions. A key missing from the text leaves its member as it was, and a number of the
 * wrong type or range does the same with a warning; no clamping happens here.
 */
#include "game/online/records/J_Settings.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Settings::Fields(Self& r, V& v) {
    v("BundleVersionCode", r.BundleVersionCode);
    v("BundleVersionCode_iOS", r.BundleVersionCode_iOS);
    v("Banner_Type_NoneNormalSmart", r.Banner_Type_NoneNormalSmart);
    v("Banner_Free", r.Banner_Free);
    v("Banner_Friendly", r.Banner_Friendly);
    v("Banner_Ranking", r.Banner_Ranking);
    v("RoomWaitMin", r.RoomWaitMin);
    v("RoomWaitMax", r.RoomWaitMax);
    v("RoomWaitMin2", r.RoomWaitMin2);
    v("RoomWaitMax2", r.RoomWaitMax2);
    v("RoomWaitMinPrivate", r.RoomWaitMinPrivate);
    v("RoomWaitMaxPrivate", r.RoomWaitMaxPrivate);
    v("Migration2", r.Migration2);
    v("AnalyticsSecond", r.AnalyticsSecond);
    v("fixedDeltaTime0", r.fixedDeltaTime0);
    v("fixedDeltaTime1", r.fixedDeltaTime1);
}

std::optional<J_Settings> J_Settings::FromJSON(std::string_view text) {
    return ReadRecord<J_Settings>(text, "J_Settings");
}

std::string J_Settings::ToJSON() const {
    return WriteRecord(*this);
}
