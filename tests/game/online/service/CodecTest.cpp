// The wire form of the service's values: exact types survive a round trip, the encoding is
// the documented MessagePack form, and hostile bytes give an error naming what is wrong.

#include "game/online/service/Codec.h"
#include "game/online/service/ServiceClient.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace svc;

namespace {

// Sends values through Encode and Decode, and feeds Decode byte strings written out by hand, so
// the wire form is checked against literal bytes and not just against its own encoder. Decode
// returns either a value or an error text that says what was wrong, often with the byte offset.
// Count and nesting limits are tested with headers that claim more than the input holds. The last
// test covers the separate parser for matchmaking filters.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    // Taking ints lets callers write bytes above 127 without a cast of their own.
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

TEST(Codec, EveryTypeRoundTripsWithItsExactType) {
    // Keys 0 and 1 are followed by groups of three, starting at 2 + 3k: keys 2 to 4 for k = 0 and
    // 5 to 7 for k = 1.
    Dict snapshot{{0, Value(0.01f)}, {1, Value(std::uint8_t{2})}};
    for (std::uint8_t k = 0; k < 2; ++k) {
        snapshot.Set(static_cast<std::uint8_t>(2 + 3 * k), Value(k));
        snapshot.Set(static_cast<std::uint8_t>(3 + 3 * k), Value(eng::Vector3(1.5f, 0, -2.25f)));
        snapshot.Set(static_cast<std::uint8_t>(4 + 3 * k), Value(eng::Vector3(-0.0f, 1e-30f, 3e30f)));
    }
    // The smallest int32 is written as a subtraction because 2147483648 does not fit an int before
    // the minus applies. The 70000-character string needs a length field wider than 16 bits.
    const Value values[] = {
        Value(),
        Value(true),
        Value(std::uint8_t{0}),
        Value(std::uint8_t{255}),
        Value(std::int32_t{0}),
        Value(std::int32_t{-2147483647 - 1}),
        Value(std::int64_t{-9000000000000000000}),
        Value(0.1f),
        Value(""),
        Value(std::string(70000, 'q')),
        Value("헤더 ✓"),
        Value(eng::Vector2(0.25f, -0.5f)),
        Value(Array{Value(std::int32_t{1}), Value("two"), Value(Array{})}),
        Value(Dict{{200, Value(std::int32_t{7})}, {0, Value(std::uint8_t{100})}}),
        Value(Table{{"C0", Value("{\"m_MatchVersion\":1}")}, {"x", Value(false)}}),
        Value(snapshot),
    };
    for (const Value& v : values) {
        DecodeResult r = Decode(Encode(v));
        ASSERT_TRUE(r.value) << TypeName(v.GetType()) << ": " << r.error;
        // The type is checked on its own, so a byte 0 that came back as an int32 0 would be
        // reported as a type change.
        EXPECT_EQ(r.value->GetType(), v.GetType());
        EXPECT_EQ(*r.value, v) << TypeName(v.GetType());
    }
}

TEST(Codec, EncodingUsesOneFixedFormatPerType) {
    // MessagePack could write 5 in a single byte, but a byte and an int32 each keep their own
    // marker, and that is how the decoder tells them apart.
    EXPECT_EQ(Encode(Value(std::uint8_t{5})), Bytes({0xcc, 0x05}));
    EXPECT_EQ(Encode(Value(std::int32_t{5})), Bytes({0xd2, 0, 0, 0, 5}));
    EXPECT_EQ(Encode(Value(1.0f)), Bytes({0xca, 0x3f, 0x80, 0, 0}));
    // A Vector2 is an extension of type 1 with a fixed size of 8 bytes. A Vector3 has type 2 and
    // carries its length, 3 * 4 = 12. The floats are big-endian, so 1.0 is 3f 80 00 00.
    EXPECT_EQ(Encode(Value(eng::Vector2(1.0f, 0))), Bytes({0xd7, 0x01, 0x3f, 0x80, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Encode(Value(eng::Vector3(0, 0, 1.0f))),
              Bytes({0xc7, 12, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0x3f, 0x80, 0, 0}));
    // Keys sorted; 0..127 as fixint, above as uint8.
    EXPECT_EQ(Encode(Value(Dict{{200, Value()}, {1, Value(true)}})),
              Bytes({0x82, 0x01, 0xc3, 0xcc, 200, 0xc0}));
    EXPECT_EQ(Encode(Value("ab")), Bytes({0xa2, 'a', 'b'}));
}

TEST(Codec, OtherIntegerAndFloatFormatsAreRead) {
    // Other writers may pick different formats. Integers become int32 where they fit, so 256 does
    // and 4294967295 becomes an int64; a double is narrowed to float.
    struct Case {
        std::string bytes;
        Value expected;
    } cases[] = {
        {Bytes({0x07}), Value(std::int32_t{7})},
        {Bytes({0xff}), Value(std::int32_t{-1})},
        {Bytes({0xcd, 0x01, 0x00}), Value(std::int32_t{256})},
        {Bytes({0xce, 0xff, 0xff, 0xff, 0xff}), Value(std::int64_t{4294967295})},
        {Bytes({0xd0, 0x80}), Value(std::int32_t{-128})},
        {Bytes({0xd1, 0x80, 0x00}), Value(std::int32_t{-32768})},
        {Bytes({0xcb, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0}), Value(1.0f)},
        {Bytes({0xd9, 0x01, 'z'}), Value("z")},
        {Bytes({0x81, 0x05, 0x90}), Value(Dict{{5, Value(Array{})}})},
    };
    for (const auto& c : cases) {
        DecodeResult r = Decode(c.bytes);
        ASSERT_TRUE(r.value) << r.error;
        EXPECT_EQ(*r.value, c.expected);
    }
}

TEST(Codec, HostileBytesAreRefusedWithAReason) {
    // Forty arrays of one element each, nested around a nil. The bytes are well formed, so depth
    // is the sole reason to refuse them.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep.push_back(static_cast<char>(0x91));
    deep.push_back(static_cast<char>(0xc0));
    // The error is a fragment looked for inside the full message, which leaves the rest of the
    // wording free.
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "truncated"},
        {"cut string", Bytes({0xa5, 'a', 'b'}), "truncated"},
        {"cut int", Bytes({0xd2, 0, 0}), "truncated"},
        {"array claims 2^31 items", Bytes({0xdd, 0x7f, 0xff, 0xff, 0xff, 0xc0}), "array count"},
        {"map claims 65535 pairs", Bytes({0xde, 0xff, 0xff, 0x00, 0xc0}), "map count"},
        {"too deep", deep, "nesting"},
        {"duplicate key", Bytes({0x82, 0x01, 0xc0, 0x01, 0xc0}), "duplicate key 1"},
        {"duplicate text key", Bytes({0x82, 0xa1, 'a', 0xc0, 0xa1, 'a', 0xc0}), "duplicate key"},
        {"mixed keys", Bytes({0x82, 0x01, 0xc0, 0xa1, 'a', 0xc0}), "mixes"},
        {"key above 255", Bytes({0x81, 0xcd, 0x01, 0x00, 0xc0}), "not a byte"},
        {"negative key", Bytes({0x81, 0xff, 0xc0}), "not a byte"},
        {"float key", Bytes({0x81, 0xca, 0, 0, 0, 0, 0xc0}), "not a byte"},
        {"overlong UTF-8", Bytes({0xa2, 0xc0, 0x80}), "UTF-8"},
        {"UTF-16 surrogate", Bytes({0xa3, 0xed, 0xa0, 0x80}), "UTF-8"},
        {"cut UTF-8", Bytes({0xa1, 0xe2}), "UTF-8"},
        {"binary", Bytes({0xc4, 0x01, 0x00}), "binary"},
        {"unknown ext", Bytes({0xd4, 0x09, 0x00}), "ext type 9"},
        {"vector of wrong size", Bytes({0xd6, 0x02, 0, 0, 0, 0}), "ext type 2"},
        {"never used byte", Bytes({0xc1}), "0xc1"},
        {"huge unsigned", Bytes({0xcf, 0xff, 0, 0, 0, 0, 0, 0, 0}), "too large"},
        {"trailing", Bytes({0xc0, 0xc0}), "trailing bytes after the value at byte 1"},
    };
    for (const auto& c : cases) {
        DecodeResult r = Decode(c.bytes);
        EXPECT_FALSE(r.value) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
    DecodeLimits small;
    // A limit of 3 admits an array of two and refuses one of three, so it is not simply the number
    // of items an array may hold.
    small.maxElements = 3;
    EXPECT_FALSE(Decode(Encode(Value(Array{Value(), Value(), Value()})), small).value);
    EXPECT_TRUE(Decode(Encode(Value(Array{Value(), Value()})), small).value);
}

// A map header as a peer may write it: map 16 with `n` entries.
std::string MapHeader(std::size_t n) {
    // The count is written high byte first, so 300 becomes 01 2c. Two bytes hold at most 65535
    // entries.
    return Bytes({0xde, static_cast<int>(n >> 8), static_cast<int>(n & 0xff)});
}

TEST(Codec, LargeMapsAreRefusedAtTheirHeaderAndOthersCostNoMoreThanTheirSize) {
    auto textMap = [](std::size_t n, bool descending) {
        std::string bytes = MapHeader(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t k = descending ? n - 1 - i : i;
            // Starting from 10000 gives every key the same length, so text order equals number
            // order.
            std::string key = "k" + std::to_string(10000 + k);
            // Short strings carry their length in the marker's low five bits; a six-character key
            // gives 0xa6. The nil appended after the key is its value.
            bytes += static_cast<char>(0xa0 | key.size());
            bytes += key;
            bytes += static_cast<char>(0xc0);
        }
        return bytes;
    };
    // Thousands of text keys: refused where the map starts, before one key is compared.
    for (std::size_t n : {65u, 1000u, 8000u}) {
        DecodeResult r = Decode(textMap(n, true));
        EXPECT_FALSE(r.value) << n;
        EXPECT_NE(r.error.find("map of " + std::to_string(n) + " keys"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("at byte 0"), std::string::npos) << r.error;
    }
    // Inside a message the offset is that of the inner map.
    DecodeResult nested = Decode(Bytes({0x81, 0x06}) + textMap(100, false));
    EXPECT_NE(nested.error.find("map of 100 keys (at most 256 byte keys or 64 text keys) at byte 2"),
              std::string::npos)
        << nested.error;
    // More than 256 entries cannot be a dictionary either.
    std::string ints = MapHeader(300);
    // Keys from 256 up would be refused as no byte anyway. The message about 300 keys shows that
    // the count is checked before they are read.
    for (int i = 0; i < 300; ++i)
        ints += Bytes({0xcd, i >> 8, i & 0xff, 0xc0});
    EXPECT_NE(Decode(ints).error.find("map of 300 keys"), std::string::npos) << Decode(ints).error;

    // Up to the limit, keys in any order decode to the same sorted table and dictionary.
    Table expected;
    for (std::size_t k = 0; k < 64; ++k)
        expected.Set("k" + std::to_string(10000 + k), Value());
    for (bool descending : {false, true}) {
        DecodeResult r = Decode(textMap(64, descending));
        ASSERT_TRUE(r.value) << r.error;
        EXPECT_EQ(*r.value, Value(expected));
    }
    // 256 is the largest dictionary possible, one entry for each byte value.
    std::string bytes = MapHeader(256);
    Dict all;
    for (int k = 255; k >= 0; --k) {
        // The keys come in falling order and all use the two-byte form, even those below 128.
        // Encoding the result again must still give the sorted, shorter form.
        bytes += Bytes({0xcc, k, 0xd2, 0, 0, 0, k});
        all.Set(static_cast<std::uint8_t>(k), Value(std::int32_t{k}));
    }
    DecodeResult r = Decode(bytes);
    ASSERT_TRUE(r.value) << r.error;
    EXPECT_EQ(*r.value, Value(all));
    EXPECT_EQ(Encode(*r.value), Encode(Value(all)));
    // A duplicate is still named at its own offset, before what follows it is read.
    DecodeResult dup = Decode(Bytes({0x83, 0xa1, 'b', 0xc0, 0xa1, 'a', 0xc0, 0xa1, 'b', 0xc0}));
    EXPECT_NE(dup.error.find("duplicate key \"b\" at byte 7"), std::string::npos) << dup.error;
}

TEST(Codec, NaNKeepsItsBits) {
    Value nan(std::nanf(""));
    // NaN is not equal to itself, so the encoded bytes are compared and not the values.
    EXPECT_EQ(Encode(*Decode(Encode(nan)).value), Encode(nan));
}

TEST(EqualityFilter, ReadsTheMatchmakingFilterAndNothingElse) {
    // A doubled quote inside the quoted text stands for one quote, as in SQL.
    auto t = ParseEqualityFilter(R"(C0='{"m_PrivatePassword":"it''s"}')");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t->String("C0"), R"({"m_PrivatePassword":"it's"})");
    // Blanks around the equals sign are optional, and AND joins the terms into one table.
    auto two = ParseEqualityFilter("C0 = 'a' AND C1='b'");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->Size(), 2u);
    // An unclosed or missing quote, another operator, OR, text after the last term and a dangling
    // AND are all refused. The whole filter fails even where its first term is valid.
    for (const char* bad :
         {"", "C0='a", "C0=a", "C0='a' OR C1='b'", "C0='a'; DROP TABLE rooms", "C0 > 'a'", "C0='a' AND"})
        EXPECT_FALSE(ParseEqualityFilter(bad)) << bad;
}

} // namespace
