#pragma once
// The wire form of a Value: one MessagePack value per WebSocket binary frame.
//
// Each of our types has one fixed MessagePack format, so the receiver gets back the exact
// type that was sent: byte = uint8 (0xcc), int = int32 (0xd2), long = int64 (0xd3),
// float = float32 (0xca), vector2 = fixext 8 of type 1, vector3 = ext 8 (12 bytes) of
// type 2, byte-keyed dictionary = map with integer keys 0..255, text-keyed table = map with
// string keys. Other MessagePack integer formats are read as int (or long when they do not
// fit), float64 as float. The decoder treats every byte as hostile: it checks lengths
// against what is left, nesting depth and element counts, UTF-8 of strings, and rejects
// duplicate keys, mixed key kinds, text-keyed maps of more than a few dozen keys, binary and
// unknown ext values and trailing bytes. The work per frame grows as n log n in its size.

#include "game/online/service/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace svc {

struct DecodeLimits {
    std::size_t maxDepth = 16;       // nested arrays/maps
    std::size_t maxElements = 16384; // every value counts, containers included
    // Keys of one text-keyed map: room properties and filters hold at most 16, so 64 leaves
    // the service room to refuse a few too many with its own message.
    std::size_t maxTextKeys = 64;
};

struct DecodeResult {
    std::optional<Value> value; // empty on error
    std::string error;          // what was wrong and at which byte offset
};

// Appends the encoding of `value` to `out`.
void Encode(const Value& value, std::string& out);
std::string Encode(const Value& value);

DecodeResult Decode(std::string_view bytes, const DecodeLimits& limits = {});

} // namespace svc
