/*
 * Maps the item catalogue to JSON and back, and finds entries by id.
 */
#include "game/online/records/J_ItemList2.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_ItemList2::INFO::Fields(Self& r, V& v) {
    v("Idx", r.Idx);
    v("Type", r.Type);
    // Positive leaves out a number of zero or below when writing, so a PriceGold of 5 appears and
    // one of 0 does not.
    v.Positive("CanBuy", r.CanBuy);
    v("Name", r.Name);
    v.Positive("PriceChalk", r.PriceChalk);
    v.Positive("PriceGold", r.PriceGold);
    v.Positive("Power", r.Power);
    v.Positive("Time", r.Time);
    v.Positive("Aim", r.Aim);
    v.Positive("BonusXP", r.BonusXP);
    v.Positive("BonusGold", r.BonusGold);
    v.Positive("RepairCost", r.RepairCost);
}

template <class Self, class V> void J_ItemList2::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
}

std::optional<J_ItemList2> J_ItemList2::FromJSON(std::string_view text) {
    return ReadRecord<J_ItemList2>(text, "J_ItemList2");
}

std::string J_ItemList2::ToJSON() const {
    return WriteRecord(*this);
}

// Points into m_Info, so the result is valid only while this record lives and its list is
// unchanged. With duplicate ids the first entry wins.
const J_ItemList2::INFO* J_ItemList2::Get(std::int64_t Idx) const {
    for (const INFO& entry : m_Info)
        if (entry.Idx == Idx) return &entry;
    return nullptr;
}
