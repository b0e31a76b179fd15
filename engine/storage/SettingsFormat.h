#pragma once
// The text format of the stored settings, kept apart from the file handling so that it can
// be tested (and fuzzed) on strings alone.
//
//   billiards-settings 1
//   i "LOGIN" 1
//   f "VOLUME" 0x3F400000
//   s "LANG" "ko"
//   end
//
// One entry per line after the header: a type letter (i = int, f = float, s = string), the
// key as a quoted string, the value. Floats are written as the hexadecimal bits of the float,
// so every value (NaN and infinities included) survives exactly and no locale is involved.
// Quoted strings hold any bytes: \\ \" \n \r \t and \xHH stand for a backslash, a quote, the
// control characters and any other byte below 0x20 or 0x7F; all other bytes (UTF-8 included)
// are written as they are, so a line never contains a raw line break. The closing `end` line
// shows that the file was not cut short.

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

using SettingValue = std::variant<int, float, std::string>;
using SettingEntries = std::map<std::string, SettingValue, std::less<>>;

struct SettingsFormat {
    static std::string Encode(const SettingEntries& entries);

    struct Decoded {
        SettingEntries entries;
        std::string error; // empty when the text was valid; otherwise what and which line
    };
    // Never throws and never reads out of bounds, whatever the text.
    static Decoded Decode(std::string_view text);
};

} // namespace eng
