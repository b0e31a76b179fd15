/*
 * Maps the shop's items of one kind to JSON and back.
 */
#include "game/online/records/J_Itemlist.h"

#include "game/online/records/RecordJson.h"

// Neither an entry nor the list holds the item kind, so code that needs it must keep it
// separately.
template <class Self, class V> void J_Itemlist::INFO::Fields(Self& r, V& v) {
    v("Idx", r.Idx);
    v("Name", r.Name);
    v("Chalk", r.Chalk);
    v("Gold", r.Gold);
}

template <class Self, class V> void J_Itemlist::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
}

std::optional<J_Itemlist> J_Itemlist::FromJSON(std::string_view text) {
    return ReadRecord<J_Itemlist>(text, "J_Itemlist");
}

std::string J_Itemlist::ToJSON() const {
    return WriteRecord(*this);
}
