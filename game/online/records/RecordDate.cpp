/*
 * Parses, shifts and prints wall-clock dates by way of a count of seconds since 1970. Parse turns
 * the date into days and adds the time of day, AddHours moves the count, and ToString splits it
 * again, so a shift crosses month ends and leap days without special cases.
 */
#include "game/online/records/RecordDate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date (valid for any year we accept).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years start in March here, so January and February belong to the year before and a leap day
    // falls last. 1970-01-01 becomes year 1969, day 306, which sums to 719468 before the final
    // subtraction and gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month, day;
};

Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365; the last term keeps the
    // final day of a 400-year era in year 399, not 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

int DaysInMonth(std::int64_t y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// Exactly `count` decimal digits at `pos`.
std::optional<int> Digits(std::string_view text, size_t pos, size_t count) {
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// C++ division truncates toward zero, so this steps down for negative quotients: second -1 belongs
// to day -1, leaving 86399, or 23:59:59.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

std::optional<RecordDate> RecordDate::Parse(std::string_view text) {
    // yyyy-MM-dd HH:mm:ss
    // 0123456789012345678
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The month test comes before DaysInMonth, which uses the month as an array index.
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) ||
        *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    RecordDate date;
    date.m_Seconds = DaysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
    return date;
}

std::string RecordDate::ToString() const {
    const std::int64_t days = FloorDiv(m_Seconds, 86400);
    const std::int64_t rest = m_Seconds - days * 86400;
    const Civil c = CivilFromDays(days);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(c.year),
                  c.month, c.day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return text;
}

RecordDate RecordDate::NowUtc() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration_cast<std::chrono::seconds>(now).count()};
}

double RecordDate::LocalUtcOffsetHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    // Reads the local wall clock as if it were UTC; the gap to the real time is the offset,
    // daylight saving included. Wall 14:30 at 09:00 UTC gives 19800 seconds, or 5.5.
    const std::int64_t wall = DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * 86400 +
                              local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<double>(wall - static_cast<std::int64_t>(now)) / 3600.0;
}

RecordDate RecordDate::AddHours(double hours) const {
    // Rounds to whole seconds, so -3.5 moves the count by exactly -12600.
    return {m_Seconds + static_cast<std::int64_t>(std::llround(hours * 3600.0))};
}

std::string ShiftDateText(std::string_view text, double hours) {
    auto date = RecordDate::Parse(text);
    return date ? date->AddHours(hours).ToString() : std::string();
}
