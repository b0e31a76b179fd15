#include "game/online/service/Codec.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace svc {
namespace {

// Extension type numbers are part of the byte format: Encode writes them and ReadExt compares
// against them, so both ends of a connection must agree on them.
constexpr std::int8_t kExtVector2 = 1;
constexpr std::int8_t kExtVector3 = 2;

// Writes the lowest `bytes` bytes of v, highest first: 0x1234 with 2 bytes gives 12 34. Higher
// bits are dropped, so the caller picks a width that fits.
void PutBE(std::string& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Copies the bit pattern rather than the number, so the value returns exactly: 1.0f is 0x3f800000
// and goes out as 3f 80 00 00.
void PutFloat(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutBE(out, bits, 4);
}

// Picks the shortest header that holds n. For strings, 5 gives a5, 40 gives d9 28 and 300 gives da
// 01 2c. A tag8 of 0 means the kind has no one-byte length, as with arrays and maps: 20 array
// items give dc 00 14. n must fit 32 bits.
void PutLength(std::string& out, std::size_t n, std::uint8_t fixBase, std::size_t fixMax, std::uint8_t tag8,
               std::uint8_t tag16, std::uint8_t tag32) {
    if (n <= fixMax) {
        out.push_back(static_cast<char>(fixBase | n));
    } else if (tag8 != 0 && n <= 0xff) {
        out.push_back(static_cast<char>(tag8));
        PutBE(out, n, 1);
    } else if (n <= 0xffff) {
        out.push_back(static_cast<char>(tag16));
        PutBE(out, n, 2);
    } else {
        out.push_back(static_cast<char>(tag32));
        PutBE(out, n, 4);
    }
}

void PutString(std::string& out, std::string_view s) {
    PutLength(out, s.size(), 0xa0, 31, 0xd9, 0xda, 0xdb);
    out.append(s);
}

// A key below 0x80 is its own type byte. From 0x80 up the bare byte would read as another type, so
// it needs the cc prefix: 200 goes out as cc c8.
void PutKey(std::string& out, std::uint8_t key) {
    if (key < 0x80) {
        out.push_back(static_cast<char>(key));
    } else {
        out.push_back(static_cast<char>(0xcc));
        out.push_back(static_cast<char>(key));
    }
}

// A cursor over one frame. It keeps a view of the bytes and a reference to the limits, so both
// must outlive it. After a failure the position may be in the middle of a value, so reading cannot
// go on.
class Reader {
public:
    Reader(std::string_view bytes, const DecodeLimits& limits) : m_Bytes(bytes), m_Limits(limits) {}

    std::optional<Value> ReadValue(std::size_t depth);
    bool AtEnd() const { return m_Pos == m_Bytes.size(); }
    std::size_t Pos() const { return m_Pos; }
    const std::string& Error() const { return m_Error; }
    void MarkHere() { m_ErrorPos = m_Pos; }
    // Keeps the first error only, and names m_ErrorPos, where the value being read began, rather
    // than the point the cursor has reached.
    void Fail(std::string what) {
        if (m_Error.empty()) m_Error = what + " at byte " + std::to_string(m_ErrorPos);
    }

private:
    std::size_t Left() const { return m_Bytes.size() - m_Pos; }
    // The position moves only over bytes already checked here, so it never passes the end and the
    // subtraction in Left cannot wrap round.
    bool Need(std::size_t n) {
        if (Left() < n) {
            Fail("truncated value");
            return false;
        }
        return true;
    }
    // Does no bounds check of its own: Need must have succeeded for the same number of bytes.
    std::uint64_t GetBE(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | static_cast<std::uint8_t>(m_Bytes[m_Pos++]);
        return v;
    }
    float GetFloat() {
        std::uint32_t bits = static_cast<std::uint32_t>(GetBE(4));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // Used for the unsigned wire forms, which say nothing of the signed type wanted: what fits 32
    // bits becomes an int32 and the rest an int64. 4294967295 stays an int64.
    std::optional<Value> Signed(std::int64_t v) {
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            return Value(static_cast<std::int32_t>(v));
        return Value(v);
    }
    std::optional<Value> ReadString(std::size_t n);
    std::optional<Value> ReadArray(std::size_t n, std::size_t depth);
    std::optional<Value> ReadMap(std::size_t n, std::size_t depth);
    std::optional<Value> ReadExt(std::size_t n);

    std::string_view m_Bytes;
    const DecodeLimits& m_Limits;
    std::size_t m_Pos = 0;
    std::size_t m_ErrorPos = 0;
    std::size_t m_Elements = 0;
    std::string m_Error;
};

// The type bytes of a MessagePack str (fixstr, str 8/16/32).
bool IsStringTag(char c) {
    auto tag = static_cast<std::uint8_t>(c);
    return (tag & 0xe0) == 0xa0 || tag == 0xd9 || tag == 0xda || tag == 0xdb;
}

// Takes the number of continuation bytes from the lead byte, then rebuilds the code point to check
// its range. c3 a9 gives 3 << 6 | 0x29 = 0xe9 and passes; c0 80 gives 0, which needs only one
// byte, and is refused.
bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            n = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            n = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte is at i + n, so that index must lie inside the string.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10ffff ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += n + 1;
    }
    return true;
}

// n is the length from the header, and the cursor stands on the first byte of text. The text is
// checked in place and copied only once it has passed.
std::optional<Value> Reader::ReadString(std::size_t n) {
    if (!Need(n)) return std::nullopt;
    std::string_view s = m_Bytes.substr(m_Pos, n);
    if (!ValidUtf8(s)) {
        Fail("string is not UTF-8");
        return std::nullopt;
    }
    m_Pos += n;
    return Value(std::string(s));
}

std::optional<Value> Reader::ReadArray(std::size_t n, std::size_t depth) {
    // The outermost value has depth 0. With maxDepth 1 a single array may hold plain values, but
    // an array or map inside it is refused.
    if (depth >= m_Limits.maxDepth) {
        Fail("nesting deeper than " + std::to_string(m_Limits.maxDepth));
        return std::nullopt;
    }
    // Every element takes at least one byte: a count larger than what is left is a lie,
    // and must not make us reserve memory for it.
    if (n > Left()) {
        Fail("array count larger than the frame");
        return std::nullopt;
    }
    Array items;
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto v = ReadValue(depth + 1);
        // The inner read has already recorded its error, so nothing is added here.
        if (!v) return std::nullopt;
        items.push_back(std::move(*v));
    }
    return Value(std::move(items));
}

std::optional<Value> Reader::ReadMap(std::size_t n, std::size_t depth) {
    if (depth >= m_Limits.maxDepth) {
        Fail("nesting deeper than " + std::to_string(m_Limits.maxDepth));
        return std::nullopt;
    }
    if (n > Left() / 2) {
        Fail("map count larger than the frame");
        return std::nullopt;
    }
    // A dictionary's keys are distinct bytes, and text keys name room properties, of which a
    // request holds a handful: a map claiming more is refused at its header, before any key
    // is read, so no frame makes the decoder compare thousands of keys.
    if (n > 256 || (n > m_Limits.maxTextKeys && IsStringTag(m_Bytes[m_Pos]))) {
        Fail("map of " + std::to_string(n) + " keys (at most 256 byte keys or " +
             std::to_string(m_Limits.maxTextKeys) + " text keys)");
        return std::nullopt;
    }
    // The entries are gathered in the order they arrive and sorted once at the end, so a map
    // costs n log n whatever the order of its keys (inserting each into the sorted containers
    // as it comes would cost n squared for keys sent in descending order).
    std::vector<std::pair<std::uint8_t, Value>> byteEntries;
    std::vector<std::pair<std::string, Value>> textEntries;
    std::bitset<256> seenBytes;
    std::unordered_set<std::string_view> seenTexts;
    bool textKeys = false;
    for (std::size_t i = 0; i < n; ++i) {
        m_ErrorPos = m_Pos;
        auto key = ReadValue(depth + 1);
        if (!key) return std::nullopt;
        bool isText = key->GetType() == Value::Type::String;
        if (i == 0) {
            textKeys = isText;
            if (textKeys)
                textEntries.reserve(n);
            else
                byteEntries.reserve(n);
        }
        if (isText != textKeys) {
            Fail("map mixes integer and string keys");
            return std::nullopt;
        }
        std::size_t keyPos = m_ErrorPos;
        if (textKeys) {
            // The key's bytes in the frame are its text: look it up without a copy.
            const std::string& k = *key->As<std::string>();
            std::string_view raw = m_Bytes.substr(m_Pos - k.size(), k.size());
            if (!seenTexts.insert(raw).second) {
                Fail("duplicate key \"" + k + "\"");
                return std::nullopt;
            }
        } else {
            auto k = key->Integer();
            if (!k || *k < 0 || *k > 255) {
                Fail("dictionary key is not a byte");
                return std::nullopt;
            }
            if (seenBytes.test(static_cast<std::size_t>(*k))) {
                Fail("duplicate key " + std::to_string(*k));
                return std::nullopt;
            }
            seenBytes.set(static_cast<std::size_t>(*k));
        }
        auto value = ReadValue(depth + 1);
        if (!value) return std::nullopt;
        m_ErrorPos = keyPos;
        if (textKeys)
            textEntries.emplace_back(std::move(*key->As<std::string>()), std::move(*value));
        else
            byteEntries.emplace_back(static_cast<std::uint8_t>(*key->Integer()), std::move(*value));
    }
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (textKeys) {
        std::sort(textEntries.begin(), textEntries.end(), byKey);
        Table table;
        table.Reserve(textEntries.size());
        for (auto& [k, v] : textEntries)
            table.Set(std::move(k), std::move(v)); // in key order: each goes at the end
        return Value(std::move(table));
    }
    std::sort(byteEntries.begin(), byteEntries.end(), byKey);
    Dict dict;
    dict.Reserve(byteEntries.size());
    for (auto& [k, v] : byteEntries)
        dict.Set(k, std::move(v));
    return Value(std::move(dict));
}

std::optional<Value> Reader::ReadExt(std::size_t n) {
    // n counts the payload without the type byte, hence the extra one. This single check covers
    // the GetFloat calls below.
    if (!Need(1 + n)) return std::nullopt;
    auto type = static_cast<std::int8_t>(static_cast<std::uint8_t>(m_Bytes[m_Pos++]));
    if (type == kExtVector2 && n == 8) {
        // Each coordinate is read in its own statement because C++ does not fix the order in which
        // function arguments are evaluated; as arguments, x and y could change places.
        float x = GetFloat();
        float y = GetFloat();
        return Value(eng::Vector2(x, y));
    }
    if (type == kExtVector3 && n == 12) {
        float x = GetFloat();
        float y = GetFloat();
        float z = GetFloat();
        return Value(eng::Vector3(x, y, z));
    }
    // Type and length must both match, so a known type with another length ends here too.
    Fail("unknown ext type " + std::to_string(type) + " of " + std::to_string(n) + " bytes");
    return std::nullopt;
}

std::optional<Value> Reader::ReadValue(std::size_t depth) {
    m_ErrorPos = m_Pos;
    // The count runs over the whole frame, with containers, their items and map keys all included,
    // and is not reset between levels.
    if (++m_Elements > m_Limits.maxElements) {
        Fail("more than " + std::to_string(m_Limits.maxElements) + " values");
        return std::nullopt;
    }
    if (!Need(1)) return std::nullopt;
    std::uint8_t tag = static_cast<std::uint8_t>(m_Bytes[m_Pos++]);
    // The range tests come first and cover 00 to bf and e0 to ff, where the type byte itself holds
    // the value or the length. The switch is left with c0 to df.
    if (tag <= 0x7f) return Value(static_cast<std::int32_t>(tag));
    // The signed cast extends the sign: ff is -1 and e0 is -32.
    if (tag >= 0xe0) return Value(static_cast<std::int32_t>(static_cast<std::int8_t>(tag)));
    if ((tag & 0xf0) == 0x80) return ReadMap(tag & 0x0f, depth);
    if ((tag & 0xf0) == 0x90) return ReadArray(tag & 0x0f, depth);
    if ((tag & 0xe0) == 0xa0) return ReadString(tag & 0x1f);
    switch (tag) {
    case 0xc0:
        return Value();
    case 0xc2:
        return Value(false);
    case 0xc3:
        return Value(true);
    case 0xcc:
        if (!Need(1)) return std::nullopt;
        // Stays a std::uint8_t instead of going through Signed, so a byte written by Encode does
        // not come back as an int.
        return Value(static_cast<std::uint8_t>(GetBE(1)));
    case 0xcd:
        if (!Need(2)) return std::nullopt;
        return Signed(static_cast<std::int64_t>(GetBE(2)));
    case 0xce:
        if (!Need(4)) return std::nullopt;
        return Signed(static_cast<std::int64_t>(GetBE(4)));
    case 0xcf: {
        if (!Need(8)) return std::nullopt;
        std::uint64_t v = GetBE(8);
        // Values have no unsigned 64-bit type, and a cast from above the int64 maximum would turn
        // negative.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            Fail("unsigned integer too large");
            return std::nullopt;
        }
        return Signed(static_cast<std::int64_t>(v));
    }
    case 0xd0:
        if (!Need(1)) return std::nullopt;
        // Narrowed to the wire width first so the sign bit counts: 80 becomes -128, not 128.
        return Value(static_cast<std::int32_t>(static_cast<std::int8_t>(GetBE(1))));
    case 0xd1:
        if (!Need(2)) return std::nullopt;
        return Value(static_cast<std::int32_t>(static_cast<std::int16_t>(GetBE(2))));
    case 0xd2:
        if (!Need(4)) return std::nullopt;
        return Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(GetBE(4))));
    case 0xd3:
        if (!Need(8)) return std::nullopt;
        return Value(static_cast<std::int64_t>(GetBE(8)));
    case 0xca:
        if (!Need(4)) return std::nullopt;
        return Value(GetFloat());
    case 0xcb: {
        if (!Need(8)) return std::nullopt;
        std::uint64_t bits = GetBE(8);
        double d;
        std::memcpy(&d, &bits, 8);
        // Doubles are accepted but kept only to float precision.
        return Value(static_cast<float>(d));
    }
    case 0xd9:
        if (!Need(1)) return std::nullopt;
        return ReadString(GetBE(1));
    case 0xda:
        if (!Need(2)) return std::nullopt;
        return ReadString(GetBE(2));
    case 0xdb:
        if (!Need(4)) return std::nullopt;
        return ReadString(GetBE(4));
    case 0xdc:
        if (!Need(2)) return std::nullopt;
        return ReadArray(GetBE(2), depth);
    case 0xdd:
        if (!Need(4)) return std::nullopt;
        return ReadArray(GetBE(4), depth);
    case 0xde:
        if (!Need(2)) return std::nullopt;
        return ReadMap(GetBE(2), depth);
    case 0xdf:
        if (!Need(4)) return std::nullopt;
        return ReadMap(GetBE(4), depth);
    case 0xd4:
        // The five fixed forms carry their payload size in the type byte; c7 to c9 carry it in the
        // bytes that follow.
        return ReadExt(1);
    case 0xd5:
        return ReadExt(2);
    case 0xd6:
        return ReadExt(4);
    case 0xd7:
        return ReadExt(8);
    case 0xd8:
        return ReadExt(16);
    case 0xc7:
        if (!Need(1)) return std::nullopt;
        return ReadExt(GetBE(1));
    case 0xc8:
        if (!Need(2)) return std::nullopt;
        return ReadExt(GetBE(2));
    case 0xc9:
        if (!Need(4)) return std::nullopt;
        return ReadExt(GetBE(4));
    // Known MessagePack types, listed so that the error says more than an unknown type byte would.
    case 0xc4:
    case 0xc5:
    case 0xc6:
        Fail("binary values are not used");
        return std::nullopt;
    default:
        // Only c1 gets this far; the two lookups spell its hex digits.
        Fail("unknown type byte 0x" + std::string(1, "0123456789abcdef"[tag >> 4]) +
             std::string(1, "0123456789abcdef"[tag & 15]));
        return std::nullopt;
    }
}

} // namespace

// Appends to `out` without clearing it, which lets nested values write straight into the same
// string. DecodeLimits are not consulted, so a tree nested deeper than the receiver's maxDepth
// encodes here and is refused there.
void Encode(const Value& value, std::string& out) {
    switch (value.GetType()) {
    case Value::Type::Nil:
        out.push_back(static_cast<char>(0xc0));
        break;
    case Value::Type::Bool:
        out.push_back(static_cast<char>(*value.As<bool>() ? 0xc3 : 0xc2));
        break;
    case Value::Type::Byte:
        // The cc prefix is written even for small numbers, because a bare 05 would decode as an
        // int32.
        out.push_back(static_cast<char>(0xcc));
        out.push_back(static_cast<char>(*value.As<std::uint8_t>()));
        break;
    case Value::Type::Int:
        // Always the full width, even for small numbers: the type byte tells the receiver Int from
        // Long, so the type survives the trip. 5 goes out as d2 00 00 00 05.
        out.push_back(static_cast<char>(0xd2));
        PutBE(out, static_cast<std::uint32_t>(*value.As<std::int32_t>()), 4);
        break;
    case Value::Type::Long:
        out.push_back(static_cast<char>(0xd3));
        PutBE(out, static_cast<std::uint64_t>(*value.As<std::int64_t>()), 8);
        break;
    case Value::Type::Float:
        out.push_back(static_cast<char>(0xca));
        PutFloat(out, *value.As<float>());
        break;
    case Value::Type::String:
        PutString(out, *value.As<std::string>());
        break;
    case Value::Type::Vector2: {
        const auto& v = *value.As<eng::Vector2>();
        // d7 means exactly 8 payload bytes, so no length follows; the whole value takes 10 bytes.
        out.push_back(static_cast<char>(0xd7));
        out.push_back(static_cast<char>(kExtVector2));
        PutFloat(out, v.x);
        PutFloat(out, v.y);
        break;
    }
    case Value::Type::Vector3: {
        const auto& v = *value.As<eng::Vector3>();
        // MessagePack has no fixed form for 12 bytes, so the length is written out ahead of the
        // type, and the whole value takes 15 bytes.
        out.push_back(static_cast<char>(0xc7));
        out.push_back(static_cast<char>(12));
        out.push_back(static_cast<char>(kExtVector3));
        PutFloat(out, v.x);
        PutFloat(out, v.y);
        PutFloat(out, v.z);
        break;
    }
    case Value::Type::Array: {
        const auto& a = *value.As<Array>();
        PutLength(out, a.size(), 0x90, 15, 0, 0xdc, 0xdd);
        for (const auto& item : a)
            Encode(item, out);
        break;
    }
    case Value::Type::Dict: {
        const auto& d = *value.As<Dict>();
        // The header counts entries, not keys and values separately: two entries give 82.
        PutLength(out, d.Size(), 0x80, 15, 0, 0xde, 0xdf);
        for (const auto& [k, v] : d) {
            PutKey(out, k);
            Encode(v, out);
        }
        break;
    }
    case Value::Type::Table: {
        const auto& t = *value.As<Table>();
        PutLength(out, t.Size(), 0x80, 15, 0, 0xde, 0xdf);
        for (const auto& [k, v] : t) {
            PutString(out, k);
            Encode(v, out);
        }
        break;
    }
    }
}

std::string Encode(const Value& value) {
    std::string out;
    Encode(value, out);
    return out;
}

// Accepts exactly one value that fills the whole input. Empty input is an error, and on any error
// the result carries the text and no value.
DecodeResult Decode(std::string_view bytes, const DecodeLimits& limits) {
    Reader reader(bytes, limits);
    DecodeResult result;
    auto v = reader.ReadValue(0);
    if (v && !reader.AtEnd()) {
        // The error position still points at the last value read, so it is moved to the first
        // unread byte: 05 06 reports trailing bytes at byte 1.
        reader.MarkHere();
        reader.Fail("trailing bytes after the value");
    }
    // Tests the error text rather than `v`, because trailing bytes leave a complete value in `v`.
    if (!reader.Error().empty()) {
        result.error = reader.Error();
        return result;
    }
    result.value = std::move(v);
    return result;
}

} // namespace svc
