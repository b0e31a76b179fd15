/*
 * Maps an item kind and its list of 64-bit ids to JSON and back through one shared field list.
 */
#include "game/online/records/J_ItemIdxs.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_ItemIdxs::Fields(Self& r, V& v) {
    v("ItemType", r.ItemType);
    v("Idxs", r.Idxs);
}

std::optional<J_ItemIdxs> J_ItemIdxs::FromJSON(std::string_view text) {
    return ReadRecord<J_ItemIdxs>(text, "J_ItemIdxs");
}

std::string J_ItemIdxs::ToJSON() const {
    return WriteRecord(*this);
}
