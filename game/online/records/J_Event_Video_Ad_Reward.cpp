/*
 * Maps one flat reward to JSON and back.
 */
#include "game/online/records/J_Event_Video_Ad_Reward.h"

#include "game/online/records/RecordJson.h"

// Self is the const record when writing and the mutable one when reading, so one list serves both;
// a member missing here would not reach the JSON.
template <class Self, class V> void J_Event_Video_Ad_Reward::Fields(Self& r, V& v) {
    v("Type", r.Type);
    v("Chalk", r.Chalk);
    v("ChalkFree", r.ChalkFree);
    v("Gold", r.Gold);
    v("RemainingTime", r.RemainingTime);
    v("EarnedChalk", r.EarnedChalk);
    v("EarnedGold", r.EarnedGold);
}

std::optional<J_Event_Video_Ad_Reward> J_Event_Video_Ad_Reward::FromJSON(std::string_view text) {
    return ReadRecord<J_Event_Video_Ad_Reward>(text, "J_Event_Video_Ad_Reward");
}

std::string J_Event_Video_Ad_Reward::ToJSON() const {
    return WriteRecord(*this);
}
