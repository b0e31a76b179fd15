/*
 * Maps a list of video offers to JSON and back: the outer Fields names the list, and INFO's Fields
 * names the keys of an entry.
 */
#include "game/online/records/J_Event_Video_AD.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Event_Video_AD::INFO::Fields(Self& r, V& v) {
    v("Type", r.Type);
    v("Chalk", r.Chalk);
    v("Gold", r.Gold);
    v("RemainingTime", r.RemainingTime);
}

template <class Self, class V> void J_Event_Video_AD::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
}

std::optional<J_Event_Video_AD> J_Event_Video_AD::FromJSON(std::string_view text) {
    return ReadRecord<J_Event_Video_AD>(text, "J_Event_Video_AD");
}

std::string J_Event_Video_AD::ToJSON() const {
    return WriteRecord(*this);
}
