/*
 * Fills the placeholders of a text with arguments written by number patterns. Format scans once
 * from left to right, copies plain characters and hands each placeholder's pattern to
 * FormatArg::Write, which builds on the same rounding and grouping helpers as the direct number
 * functions. Faults in a text or pattern are logged and still give readable output.
 */
#include "engine/ui/TextFormat.h"

#include "engine/core/Log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

// Gives `fallback` for no digits and -1 for a non-digit or a number above 30. Testing the limit at
// each digit also keeps `n` from overflowing. Format reads argument indexes through it too.
int ParsePrecision(std::string_view digits, int fallback) {
    if (digits.empty()) return fallback;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
        if (n > 30) return -1;
    }
    return n;
}

// Rounds half away from zero, as the screens' number formats do.
std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return value != value ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    char buf[128];
    double scale = std::pow(10.0, decimals);
    // Rounded before printing because printf may round a tie to even: 0.125 with 2 decimals
    // becomes 12.5, then 13, and prints as 0.13.
    double rounded = std::round(value * scale) / scale;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string s = buf;
    // A small negative such as -0.001 with 2 decimals has only zeros left, so its sign is dropped.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1); // no "-0.00"
    return s;
}

std::string Group(const std::string& fixed) {
    size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    size_t dot = fixed.find('.');
    size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
    std::string out = fixed.substr(0, start);
    size_t digits = intEnd - start;
    for (size_t i = 0; i < digits; ++i) {
        out += fixed[start + i];
        // A comma follows a digit when a multiple of three digits remains: in 1234567 that is
        // after the 1 (6 left) and the 4 (3 left). The sign and the decimals are copied unchanged.
        size_t left = digits - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    out += fixed.substr(intEnd);
    return out;
}

} // namespace

std::string FormatGrouped(int64_t value) {
    return Group(std::to_string(value));
}
std::string FormatFixed(double value, int decimals) {
    return Fixed(value, decimals < 0 ? 0 : decimals);
}

std::string FormatArg::Write(std::string_view pattern) const {
    // A string argument ignores its pattern.
    if (const auto* s = std::get_if<std::string>(&m_Value)) return *s;
    bool isInt = std::holds_alternative<int64_t>(m_Value);
    double d = isInt ? static_cast<double>(std::get<int64_t>(m_Value)) : std::get<double>(m_Value);
    if (pattern.empty()) {
        if (isInt) return std::to_string(std::get<int64_t>(m_Value));
        // Shortest text that reads back as the same float the game computed with.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", d);
        return buf;
    }
    char kind = pattern[0];
    if (kind >= 'a' && kind <= 'z') kind = static_cast<char>(kind - 'a' + 'A');
    std::string_view digits = pattern.substr(1);
    switch (kind) {
    case 'D': {
        int width = ParsePrecision(digits, 1);
        if (width < 0) break;
        int64_t v = isInt ? std::get<int64_t>(m_Value) : static_cast<int64_t>(d);
        std::string body = std::to_string(v < 0 ? -v : v);
        // The width counts digits only, as the sign is added afterwards: -7 with D2 gives "-07".
        while (static_cast<int>(body.size()) < width)
            body.insert(body.begin(), '0');
        return v < 0 ? "-" + body : body;
    }
    case 'N': {
        int decimals = ParsePrecision(digits, 2);
        if (decimals < 0) break;
        return Group(Fixed(d, decimals));
    }
    case 'F': {
        int decimals = ParsePrecision(digits, 2);
        if (decimals < 0) break;
        return Fixed(d, decimals);
    }
    default:
        break;
    }
    // Reached by an unknown letter and by a bad digit count alike; the number is still written.
    Log::Warning("format: unknown number format \"" + std::string(pattern) + "\"");
    return isInt ? std::to_string(std::get<int64_t>(m_Value)) : Fixed(d, 2);
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    return Format(format, args.begin(), args.size());
}

std::string Format(std::string_view format, const FormatArg* args, size_t count) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            // A single '}' outside a placeholder is kept as it is, and a pair gives one.
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out += '}';
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        size_t close = format.find('}', i);
        std::string_view inside =
            close == std::string_view::npos ? std::string_view{} : format.substr(i + 1, close - i - 1);
        size_t colon = inside.find(':');
        std::string_view indexText = inside.substr(0, colon);
        std::string_view pattern =
            colon == std::string_view::npos ? std::string_view{} : inside.substr(colon + 1);
        // An empty index, as in "{}" or "{:N0}", becomes -1 and is treated as having no argument.
        int index = indexText.empty() ? -1 : ParsePrecision(indexText, -1);
        if (close == std::string_view::npos || index < 0 || static_cast<size_t>(index) >= count) {
            Log::Warning("format: placeholder without an argument in \"" + std::string(format) + "\"");
            size_t end = close == std::string_view::npos ? format.size() : close + 1;
            out.append(format.substr(i, end - i));
            // The loop's own increment then continues just after the copied part. Without a
            // closing brace that is the end of the text.
            i = end - 1;
            continue;
        }
        // The argument goes straight to the output and is not scanned again, so braces inside it
        // stay as text.
        out += args[index].Write(pattern);
        i = close;
    }
    return out;
}

} // namespace eng
