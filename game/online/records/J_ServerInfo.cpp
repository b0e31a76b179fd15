/*
 * Converts the server-information record to and from JSON and moves its two window dates between
 * UTC and local time. FromJSON fills the dates as UTC text, UTCtoLOCAL rewrites them in place, and
 * ToString undoes that shift for output. The overloads without an argument pass in the device's
 * current offset.
 */
#include "game/online/records/J_ServerInfo.h"

#include "game/online/records/RecordDate.h"
#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_ServerInfo::Fields(Self& r, V& v) {
    v("VersionCode", r.VersionCode);
    v("Maintenance", r.Maintenance);
    v("StartDate", r.StartDate);
    v("EndDate", r.EndDate);
    v("URL_Android", r.URL_Android);
    v("URL_IOS", r.URL_IOS);
    v("ForceUpdate", r.ForceUpdate);
    v("ShowUpdateInfo_Android", r.ShowUpdateInfo_Android);
}

std::optional<J_ServerInfo> J_ServerInfo::FromJSON(std::string_view text) {
    return ReadRecord<J_ServerInfo>(text, "J_ServerInfo");
}

std::string J_ServerInfo::ToJSON() const {
    return WriteRecord(*this);
}

std::string J_ServerInfo::NowLocalText() {
    return RecordDate::NowLocal().ToString();
}

void J_ServerInfo::UTCtoLOCAL() {
    UTCtoLOCAL(RecordDate::LocalUtcOffsetHours());
}

// Each call shifts again, so one call per freshly read record is the rule: with 9, 20:00:00
// becomes 05:00:00 on the next day, and a second call would add nine hours more.
void J_ServerInfo::UTCtoLOCAL(double utcOffsetHours) {
    StartDate = ShiftDateText(StartDate, utcOffsetHours);
    EndDate = ShiftDateText(EndDate, utcOffsetHours);
}

std::string J_ServerInfo::GetLocalStartDate() const {
    return GetLocalStartDate(RecordDate::LocalUtcOffsetHours());
}

std::string J_ServerInfo::GetLocalEndDate() const {
    return GetLocalEndDate(RecordDate::LocalUtcOffsetHours());
}

std::string J_ServerInfo::GetLocalStartDate(double utcOffsetHours) const {
    return ShiftDateText(StartDate, utcOffsetHours);
}

std::string J_ServerInfo::GetLocalEndDate(double utcOffsetHours) const {
    return ShiftDateText(EndDate, utcOffsetHours);
}

std::string J_ServerInfo::ToString() const {
    return ToString(RecordDate::LocalUtcOffsetHours());
}

std::string J_ServerInfo::ToString(double utcOffsetHours) const {
    // Works on a copy, since the negated offset assumes the dates are already local.
    J_ServerInfo utc = *this;
    utc.StartDate = ShiftDateText(StartDate, -utcOffsetHours);
    utc.EndDate = ShiftDateText(EndDate, -utcOffsetHours);
    return WriteRecord(utc, 4);
}
