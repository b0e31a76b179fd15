/*
 * Maps the list of room types to JSON and back, with a nested object for each entry.
 */
#include "game/online/records/J_GameType.h"

#include "game/online/records/RecordJson.h"

// The strings are the JSON keys, so changing one changes the text format even when the member
// keeps its name.
template <class Self, class V> void J_GameType::INFO::Fields(Self& r, V& v) {
    v("Type", r.Type);
    v("Prize", r.Prize);
    v("Chalk", r.Chalk);
    v("Chip", r.Chip);
    v("WinPoint", r.WinPoint);
    v("MaxShotTime", r.MaxShotTime);
    v("WinningPoints", r.WinningPoints);
}

template <class Self, class V> void J_GameType::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
}

std::optional<J_GameType> J_GameType::FromJSON(std::string_view text) {
    return ReadRecord<J_GameType>(text, "J_GameType");
}

std::string J_GameType::ToJSON() const {
    return WriteRecord(*this);
}
