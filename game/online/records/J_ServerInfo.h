#pragma once
// The server-information document the start scene fetches over the web: the newest build,
// the store pages and the maintenance window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_ServerInfo {
    int VersionCode = 0; // the newest build's version code
    bool Maintenance = false;
    std::string StartDate = NowLocalText(); // maintenance window in UTC; now (local) until read
    std::string EndDate = NowLocalText();
    std::string URL_Android{}; // store page of the newest build
    std::string URL_IOS{};
    bool ForceUpdate = false; // an older build must update
    bool ShowUpdateInfo_Android = false;

    // Rewrites StartDate and EndDate from UTC to local time; a date that does not parse
    // becomes empty.
    void UTCtoLOCAL();
    void UTCtoLOCAL(double utcOffsetHours);
    // The same conversion without changing the record; empty when the date does not parse.
    std::string GetLocalStartDate() const;
    std::string GetLocalEndDate() const;
    std::string GetLocalStartDate(double utcOffsetHours) const;
    std::string GetLocalEndDate(double utcOffsetHours) const;
    // Indented JSON with the dates taken back from local time to UTC (an unreadable date is
    // written empty); the record itself is unchanged.
    std::string ToString() const;
    std::string ToString(double utcOffsetHours) const;

    static std::string NowLocalText();

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_ServerInfo> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_ServerInfo&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
