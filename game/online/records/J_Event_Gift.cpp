/*
 * Maps a list of gift offers to JSON and back, and turns an offer's end date from UTC into device
 * time.
 */
#include "game/online/records/J_Event_Gift.h"

#include "game/online/records/RecordDate.h"
#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Event_Gift::INFO::Fields(Self& r, V& v) {
    v("Type", r.Type);
    v("Gold", r.Gold);
    v("EndDate", r.EndDate);
}

template <class Self, class V> void J_Event_Gift::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
}

std::optional<J_Event_Gift> J_Event_Gift::FromJSON(std::string_view text) {
    return ReadRecord<J_Event_Gift>(text, "J_Event_Gift");
}

std::string J_Event_Gift::ToJSON() const {
    return WriteRecord(*this);
}

std::string J_Event_Gift::INFO::GetRemainingTime() const {
    return GetRemainingTime(RecordDate::LocalUtcOffsetHours());
}

// Gives a date and not a countdown: an end at 23:00 UTC with an offset of 2 becomes 01:00 the next
// day.
std::string J_Event_Gift::INFO::GetRemainingTime(double utcOffsetHours) const {
    return ShiftDateText(EndDate, utcOffsetHours);
}
