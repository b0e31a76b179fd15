#pragma once
// How every billiards program reads its command line: one CLI11 parser and one wording. A bad
// option gives "<program>: <what is wrong>" and "(see <program> --help)" on standard error and
// the exit status 2; --help prints the program's help and the status 0. Header-only: a target
// that includes it links CLI11::CLI11.

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace eng {

constexpr int kBadCommandLine = 2; // the exit status of every program for a bad option

// Parses `args` (without the program's name). Returns nothing when the program should go on;
// else the status to exit with: 0 with the help in `help` after --help, 2 with what is wrong in
// `error` ("<what>\n(see <program> --help)", for the program to write after its name).
inline std::optional<int> ParseCommandLine(CLI::App& app, std::vector<std::string> args, std::string& help,
                                           std::string& error) {
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        help = app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        error = std::string(e.what()) + "\n(see " + app.get_name() + " --help)";
        return kBadCommandLine;
    }
    return std::nullopt;
}

// The same, writing the help on `out` or "<program>: <error>" on `err`.
inline std::optional<int> ParseCommandLine(CLI::App& app, std::vector<std::string> args, std::ostream& out,
                                           std::ostream& err) {
    std::string help, error;
    const std::optional<int> status = ParseCommandLine(app, std::move(args), help, error);
    out << help;
    if (!error.empty()) err << app.get_name() << ": " << error << '\n';
    return status;
}

inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv,
                                           std::ostream& out, std::ostream& err) {
    return ParseCommandLine(app, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), out, err);
}

// Reads the whole of `text` as a number; false when it is not one.
inline bool ReadNumber(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size();
    } catch (const std::out_of_range&) {
        out = HUGE_VAL; // a number, just too large to hold
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A number that is neither nan nor infinite (CLI11 reads both as numbers).
inline CLI::Validator FiniteNumber() {
    return CLI::Validator(
        [](std::string& text) {
            double d;
            if (!ReadNumber(text, d)) return "\"" + text + "\" is not a number";
            if (!std::isfinite(d)) return "\"" + text + "\" is not a finite number";
            return std::string();
        },
        "");
}

// A finite number from `low` to `high`.
inline CLI::Validator Between(double low, double high) {
    return CLI::Validator(
        [low, high](std::string& text) {
            if (std::string why = FiniteNumber()(text); !why.empty()) return why;
            double d;
            ReadNumber(text, d);
            if (d >= low && d <= high) return std::string();
            std::ostringstream s;
            s << "\"" << text << "\" is not from " << low << " to " << high;
            return s.str();
        },
        "");
}

// A whole number from `low` to `high` (no sign, point or exponent beyond a leading minus).
inline CLI::Validator WholeNumber(long long low, unsigned long long high) {
    return CLI::Validator(
        [low, high](std::string& text) {
            const bool negative = !text.empty() && text[0] == '-';
            const char* first = text.data() + (negative ? 1 : 0);
            const char* last = text.data() + text.size();
            unsigned long long magnitude = 0;
            const auto [end, ec] = std::from_chars(first, last, magnitude);
            const bool fits =
                ec == std::errc() && end == last && first != last &&
                (negative
                     ? low < 0 && magnitude <= static_cast<unsigned long long>(-(low + 1)) + 1
                     : magnitude <= high && (low <= 0 || magnitude >= static_cast<unsigned long long>(low)));
            if (fits) return std::string();
            return "\"" + text + "\" is not a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high);
        },
        "");
}

// One of a few names, worded the same by every program.
inline CLI::Validator OneOf(std::vector<std::string> names) {
    std::string all;
    for (const std::string& n : names)
        all += (all.empty() ? "" : ", ") + n;
    return CLI::Validator(
        [names, all](std::string& text) {
            for (const std::string& n : names)
                if (text == n) return std::string();
            return "\"" + text + "\" is not one of " + all;
        },
        "");
}

} // namespace eng
