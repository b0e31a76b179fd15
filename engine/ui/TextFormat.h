#pragma once
// Composite formatting of display texts: "{0}", "{1:N0}", "{0:D2}:{1:D2}", "{0:F2}". The
// localized texts carry these placeholders, and a translation may put them in any order
// ("{1}の{0}"), so every language formats through here.
//
// Supported: {index} and {index:pattern} with pattern D<n> (integer, zero-padded to n digits),
// N<n> (digit groups of three with ',' and n decimals), F<n> (n decimals); "{{" and "}}"
// stand for braces. A placeholder whose index has no argument, or that is not closed, is
// kept as written and reported as a warning, so a faulty translation still shows.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class FormatArg {
public:
    FormatArg(int v) : m_Value(static_cast<int64_t>(v)) {}
    FormatArg(long v) : m_Value(static_cast<int64_t>(v)) {}
    FormatArg(long long v) : m_Value(static_cast<int64_t>(v)) {}
    FormatArg(unsigned v) : m_Value(static_cast<int64_t>(v)) {}
    FormatArg(float v) : m_Value(static_cast<double>(v)) {}
    FormatArg(double v) : m_Value(v) {}
    FormatArg(std::string v) : m_Value(std::move(v)) {}
    FormatArg(std::string_view v) : m_Value(std::string(v)) {}
    FormatArg(const char* v) : m_Value(std::string(v ? v : "")) {}

    // The argument written in a number pattern ("", "D2", "N0", "F2").
    std::string Write(std::string_view pattern) const;

private:
    std::variant<int64_t, double, std::string> m_Value;
};

std::string Format(std::string_view format, std::initializer_list<FormatArg> args);
std::string Format(std::string_view format, const FormatArg* args, size_t count);

// Number helpers the screens use directly: "N0" grouping and "F<n>".
std::string FormatGrouped(int64_t value); // 1234567 -> "1,234,567"
std::string FormatFixed(double value, int decimals);

} // namespace eng
