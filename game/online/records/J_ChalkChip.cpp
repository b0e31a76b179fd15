/*
 * Maps the purse record to and from JSON by a field list that both directions share, so a field
 * added there is both read and written.
 */
#include "game/online/records/J_ChalkChip.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_ChalkChip::Fields(Self& r, V& v) {
    v("Chalk", r.Chalk);
    v("ChalkFree", r.ChalkFree);
    v("Gold", r.Gold);
    v("EarnedChalk", r.EarnedChalk);
    v("EarnedGold", r.EarnedGold);
}

std::optional<J_ChalkChip> J_ChalkChip::FromJSON(std::string_view text) {
    return ReadRecord<J_ChalkChip>(text, "J_ChalkChip");
}

std::string J_ChalkChip::ToJSON() const {
    return WriteRecord(*this);
}
