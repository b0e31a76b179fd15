/*
 * Reads and writes the maintenance notice as JSON and answers when it starts and ends. The dates
 * stay as UTC text in the record and are parsed afresh on each question, so a malformed one
 * surfaces as no value there and not in FromJSON.
 */
#include "game/online/records/J_ServerMaintenance.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_ServerMaintenance::Fields(Self& r, V& v) {
    v("StartDate", r.StartDate);
    v("EndDate", r.EndDate);
    v("Memo", r.Memo);
}

std::optional<J_ServerMaintenance> J_ServerMaintenance::FromJSON(std::string_view text) {
    return ReadRecord<J_ServerMaintenance>(text, "J_ServerMaintenance");
}

std::string J_ServerMaintenance::ToJSON() const {
    return WriteRecord(*this);
}

std::optional<RecordDate> J_ServerMaintenance::GetStartDateLocal() const {
    auto date = RecordDate::Parse(StartDate);
    if (!date) return std::nullopt;
    return date->AddHours(RecordDate::LocalUtcOffsetHours());
}

std::optional<RecordDate> J_ServerMaintenance::GetEndDateLocal() const {
    auto date = RecordDate::Parse(EndDate);
    if (!date) return std::nullopt;
    return date->AddHours(RecordDate::LocalUtcOffsetHours());
}

std::optional<std::chrono::seconds> J_ServerMaintenance::RemainingTime() const {
    return RemainingTime(RecordDate::NowUtc());
}

std::optional<std::chrono::seconds> J_ServerMaintenance::RemainingTime(RecordDate nowUtc) const {
    // Both sides in local time differ from both sides in UTC by the same offset.
    auto start = RecordDate::Parse(StartDate);
    if (!start) return std::nullopt;
    // With start 10:00:00, a clock at 09:58:30 gives 90 and one at 10:00:10 gives -10; EndDate
    // plays no part.
    return std::chrono::seconds(start->m_Seconds - nowUtc.m_Seconds);
}
