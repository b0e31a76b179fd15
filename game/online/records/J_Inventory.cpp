/*
 * Maps the owned items to JSON and back, and answers lookups by scanning the list from the front.
 */
#include "game/online/records/J_Inventory.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Inventory::INFO::Fields(Self& r, V& v) {
    v("Name", r.Name);
    v("Type", r.Type);
    v("HowToGet", r.HowToGet);
    v("Use", r.Use);
}

template <class Self, class V> void J_Inventory::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
}

std::optional<J_Inventory> J_Inventory::FromJSON(std::string_view text) {
    return ReadRecord<J_Inventory>(text, "J_Inventory");
}

std::string J_Inventory::ToJSON() const {
    return WriteRecord(*this);
}

// If several items of a kind are marked equipped, the first in the list wins. The result is a
// copy, so changing it leaves the inventory alone.
J_Inventory::INFO J_Inventory::GetUsed(std::string_view Type) const {
    for (const INFO& entry : m_Info)
        if (entry.Use && entry.Type == Type) return entry;
    return {};
}

bool J_Inventory::HasItem(std::string_view Name) const {
    for (const INFO& entry : m_Info)
        if (entry.Name == Name) return true;
    return false;
}

// Matches the exact name, case included; HasItem tells a missing item from a found one.
J_Inventory::INFO J_Inventory::Get(std::string_view Name) const {
    for (const INFO& entry : m_Info)
        if (entry.Name == Name) return entry;
    return {};
}
