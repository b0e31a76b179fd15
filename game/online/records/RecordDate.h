#pragma once
// Dates as the server records carry them: "yyyy-MM-dd HH:mm:ss", in UTC unless a record's method
// converts them. A RecordDate is a wall-clock reading to the second with no zone of its own;
// which clock it belongs to (UTC or the device's local time) is up to the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct RecordDate {
    std::int64_t m_Seconds = 0; // seconds since 1970-01-01 00:00:00 on the same clock

    // Reads "yyyy-MM-dd HH:mm:ss" (a 'T' may stand for the space); none for anything else,
    // including impossible dates such as the 31st of April.
    static std::optional<RecordDate> Parse(std::string_view text);
    // "yyyy-MM-dd HH:mm:ss".
    std::string ToString() const;

    static RecordDate NowUtc();
    static RecordDate NowLocal() { return NowUtc().AddHours(LocalUtcOffsetHours()); }
    // The device's current offset from UTC in hours (may be fractional, e.g. 5.5 or -3.5).
    static double LocalUtcOffsetHours();

    RecordDate AddHours(double hours) const;
    auto operator<=>(const RecordDate&) const = default;
};

// `text` read as a date, moved by `hours` and written again; empty when it does not parse.
std::string ShiftDateText(std::string_view text, double hours);
