/*
 * Maps one flat reward to JSON and back through a single field list, so reading and writing use
 * the same keys.
 */
#include "game/online/records/J_Event_Gift_Reward.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Event_Gift_Reward::Fields(Self& r, V& v) {
    v("Type", r.Type);
    v("Chalk", r.Chalk);
    v("Gold", r.Gold);
}

std::optional<J_Event_Gift_Reward> J_Event_Gift_Reward::FromJSON(std::string_view text) {
    return ReadRecord<J_Event_Gift_Reward>(text, "J_Event_Gift_Reward");
}

std::string J_Event_Gift_Reward::ToJSON() const {
    return WriteRecord(*this);
}
