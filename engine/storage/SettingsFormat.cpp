// Writing and strict reading of the settings text (format in SettingsFormat.h). The reader
// accepts exactly what the writer produces; anything else is reported with its line.

#include "engine/storage/SettingsFormat.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace eng {
namespace {

// Decode compares the whole first line, number included, so changing this text makes existing
// files unreadable.
constexpr std::string_view kHeader = "billiards-settings 1";
constexpr std::string_view kEnd = "end";
constexpr char kHex[] = "0123456789ABCDEF";

// Escaping line breaks here is what lets Decode split the text at each '\n' before it looks at any
// quotes.
void AppendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (const char ch : s) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the `< 0x20`
        // test below, so the comparison is made unsigned.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The high four bits give the first digit and the low four the second: 0x1F becomes
            // \x1F.
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Returns 0 to 15, or -1 for anything else. Lower case is accepted too, although kHex writes upper
// case.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads one line of an entry, moving `rest` past what was read; false with `error` set on
// the first thing that does not fit.
class LineReader {
public:
    explicit LineReader(std::string_view line) : m_Rest(line) {}

    // Consumes the character only when it matches; otherwise `what` becomes the error text.
    bool Expect(char c, const char* what) {
        if (!m_Rest.empty() && m_Rest.front() == c) {
            m_Rest.remove_prefix(1);
            return true;
        }
        return Fail(what);
    }

    // Undoes AppendQuoted and stops just after the closing quote, leaving the rest for the next
    // call. On failure `out` may hold the part read so far.
    bool Quoted(std::string& out) {
        if (!Expect('"', "expected a quoted string")) return false;
        out.clear();
        while (!m_Rest.empty()) {
            const char c = m_Rest.front();
            m_Rest.remove_prefix(1);
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return Fail("raw control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash was the last character of the line, so the string counts as
            // unterminated.
            if (m_Rest.empty()) break;
            const char e = m_Rest.front();
            m_Rest.remove_prefix(1);
            switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // The size test guards both index accesses; with fewer than two characters left,
                // both digits become -1 and the escape is refused.
                const int hi = m_Rest.size() >= 2 ? HexDigit(m_Rest[0]) : -1;
                const int lo = m_Rest.size() >= 2 ? HexDigit(m_Rest[1]) : -1;
                if (hi < 0 || lo < 0) return Fail("bad \\x escape");
                // For \x1F this is 1 * 16 + 15 = 31.
                out += static_cast<char>(hi * 16 + lo);
                m_Rest.remove_prefix(2);
                break;
            }
            default:
                return Fail("unknown escape in a string");
            }
        }
        return Fail("unterminated string");
    }

    bool Int(int& out) {
        const char* first = m_Rest.data();
        const char* last = first + m_Rest.size();
        if (first != last && *first == '+') return Fail("bad int value");
        // from_chars uses no locale and skips no spaces. `ec` catches a missing or too large
        // number such as 2147483648, and `ptr != last` catches trailing text as in "12x", so no
        // AtEnd() call is needed after it.
        const auto [ptr, ec] = std::from_chars(first, last, out);
        if (ec != std::errc() || ptr != last) return Fail("bad int value");
        m_Rest = {};
        return true;
    }

    bool FloatBits(float& out) {
        // Exactly "0x" and eight digits: shorter forms are refused, and eight digits fill the 32
        // bits without overflow.
        if (m_Rest.size() != 10 || m_Rest[0] != '0' || m_Rest[1] != 'x') return Fail("bad float value");
        std::uint32_t bits = 0;
        for (std::size_t i = 2; i < 10; ++i) {
            const int d = HexDigit(m_Rest[i]);
            if (d < 0) return Fail("bad float value");
            bits = bits * 16 + static_cast<std::uint32_t>(d);
        }
        // Copies the bit pattern rather than converting the number: 0x3F400000 becomes 0.75, not
        // 1061158912.
        std::memcpy(&out, &bits, sizeof out);
        m_Rest = {};
        return true;
    }

    // Needed only after a quoted value, because the number readers consume the whole line
    // themselves.
    bool AtEnd() { return m_Rest.empty() || Fail("unexpected text after the value"); }

    const std::string& Error() const { return m_Error; }

private:
    bool Fail(const char* what) {
        m_Error = what;
        return false;
    }

    std::string_view m_Rest;
    std::string m_Error;
};

} // namespace

// The map iterates in key order, so equal entries give identical text regardless of the order in
// which they were set.
std::string SettingsFormat::Encode(const SettingEntries& entries) {
    std::string out;
    out += kHeader;
    out += '\n';
    for (const auto& [key, value] : entries) {
        if (const int* i = std::get_if<int>(&value)) {
            out += "i ";
            AppendQuoted(out, key);
            out += ' ';
            out += std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            std::uint32_t bits;
            std::memcpy(&bits, f, sizeof bits);
            out += "f ";
            AppendQuoted(out, key);
            out += " 0x";
            // Goes from the top four bits down and keeps leading zeros, giving the fixed eight
            // digits FloatBits requires; 1.0f is written as 0x3F800000.
            for (int shift = 28; shift >= 0; shift -= 4)
                out += kHex[(bits >> shift) & 0xF];
        } else {
            out += "s ";
            AppendQuoted(out, key);
            out += ' ';
            AppendQuoted(out, std::get<std::string>(value));
        }
        out += '\n';
    }
    out += kEnd;
    out += '\n';
    return out;
}

SettingsFormat::Decoded SettingsFormat::Decode(std::string_view text) {
    Decoded result;
    int lineNumber = 0;
    bool ended = false;
    // Entries already read are dropped, so a result with an error never carries part of a file.
    // Line number 0 means no line was read, and the prefix is left out.
    auto fail = [&](const std::string& what) {
        result.entries.clear();
        result.error = lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " + what : what;
        return result;
    };
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        // The writer ends every line with a break, the last included, so a missing one means the
        // text was cut inside a line.
        if (newline == std::string_view::npos) {
            ++lineNumber;
            return fail("missing line break at the end of the file");
        }
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        ++lineNumber;
        // Even a blank line after the end line is refused.
        if (ended) return fail("text after the end line");
        if (lineNumber == 1) {
            if (line != kHeader) return fail("not a settings file (unknown first line)");
            continue;
        }
        if (line == kEnd) {
            ended = true;
            continue;
        }
        // The length is tested before line[1] is read. A bare "i " passes here and fails in Quoted
        // for want of a key.
        if (line.size() < 2 || line[1] != ' ') return fail("expected a type letter and a space");
        const char type = line[0];
        LineReader reader(line.substr(2));
        std::string key;
        if (!reader.Quoted(key) || !reader.Expect(' ', "expected a space after the key"))
            return fail(reader.Error());
        SettingValue value;
        bool ok = false;
        if (type == 'i') {
            int i = 0;
            ok = reader.Int(i);
            value = i;
        } else if (type == 'f') {
            float f = 0;
            ok = reader.FloatBits(f);
            value = f;
        } else if (type == 's') {
            std::string s;
            ok = reader.Quoted(s) && reader.AtEnd();
            value = std::move(s);
        } else {
            // An unprintable letter is shown as '?' to keep the message readable.
            return fail(std::string("unknown type letter '") + (type >= 0x20 && type < 0x7F ? type : '?') +
                        "'");
        }
        if (!ok) return fail(reader.Error());
        // emplace keeps the first value and reports false for a repeated key, which rejects the
        // text instead of picking one of the two.
        if (!result.entries.emplace(std::move(key), std::move(value)).second)
            return fail("a key appears twice");
    }
    if (lineNumber == 0) return fail("empty file");
    // Text cut exactly at a line break looks like a valid shorter file; only the missing end line
    // gives it away.
    if (!ended) return fail("the file is cut short (no end line)");
    return result;
}

} // namespace eng
