// Our frame codec against an independent MessagePack implementation (msgpack-c++): what we
// write is standard MessagePack it reads, and what it writes we read, ext vectors included.

#include "game/online/service/Codec.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <cstring>

using namespace svc;

namespace {

TEST(MsgpackInterop, TheReferenceReadsOurFrames) {
    // The checks below index the map entries by position, so they rely on the frame being written
    // in this key order. The nested map covers a float, a negative integer and a vector.
    Dict frame{
        {0, Value(std::uint8_t{8})},
        {1, Value(std::uint8_t{5})},
        {2, Value(Dict{{0, Value(90.5f)}, {4, Value(std::int32_t{-3})}, {8, Value(eng::Vector3(1, 2, 3))}})},
        {3, Value(std::uint8_t{0})},
        {4, Value(true)}};
    std::string bytes = Encode(Value(frame));
    msgpack::object_handle oh = msgpack::unpack(bytes.data(), bytes.size());
    const msgpack::object& root = oh.get();
    ASSERT_EQ(root.type, msgpack::type::MAP);
    ASSERT_EQ(root.via.map.size, 5u);
    EXPECT_EQ(root.via.map.ptr[0].key.as<int>(), 0);
    EXPECT_EQ(root.via.map.ptr[0].val.as<int>(), 8);
    const msgpack::object& content = root.via.map.ptr[2].val;
    ASSERT_EQ(content.type, msgpack::type::MAP);
    EXPECT_FLOAT_EQ(content.via.map.ptr[0].val.as<float>(), 90.5f);
    EXPECT_EQ(content.via.map.ptr[1].val.as<int>(), -3);
    const msgpack::object& vec = content.via.map.ptr[2].val;
    ASSERT_EQ(vec.type, msgpack::type::EXT);
    // A Vector3 travels as extension type 2 with three 4-byte floats, 12 bytes in all.
    EXPECT_EQ(vec.via.ext.type(), 2);
    ASSERT_EQ(vec.via.ext.size, 12u);
    // Bytes 4 to 7 hold y, highest byte first. The casts matter where char is signed: a byte from
    // 0x80 up would otherwise be sign-extended and spoil the OR below.
    unsigned char raw[4] = {
        static_cast<unsigned char>(vec.via.ext.data()[4]), static_cast<unsigned char>(vec.via.ext.data()[5]),
        static_cast<unsigned char>(vec.via.ext.data()[6]), static_cast<unsigned char>(vec.via.ext.data()[7])};
    // For y = 2 the bytes are 40 00 00 00, giving 0x40000000. Shifting makes the result
    // independent of the host's byte order.
    std::uint32_t bits = (raw[0] << 24) | (raw[1] << 16) | (raw[2] << 8) | raw[3];
    float y;
    std::memcpy(&y, &bits, 4);
    EXPECT_EQ(y, 2.0f);
    EXPECT_TRUE(root.via.map.ptr[4].val.as<bool>());
}

TEST(MsgpackInterop, WeReadTheReferencesFrames) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> pk(buffer);
    pk.pack_map(4);
    pk.pack(0);
    pk.pack(9); // smallest integer form
    pk.pack(1);
    pk.pack(std::string("C0"));
    pk.pack(2);
    pk.pack_array(2);
    // -70000 is below the 16-bit minimum of -32768, so it needs the 32-bit form.
    pk.pack(-70000);
    pk.pack(2.5); // a double
    pk.pack(3);
    // The first byte repeats the extension type and is skipped when the body is packed. The rest
    // is 3f800000 and 40000000, the floats 1 and 2.
    const char vec2[9] = {1, 0x3f, static_cast<char>(0x80), 0, 0, 0x40, 0, 0, 0};
    pk.pack_ext(8, 1);
    pk.pack_ext_body(vec2 + 1, 8);
    DecodeResult r = Decode(std::string_view(buffer.data(), buffer.size()));
    ASSERT_TRUE(r.value) << r.error;
    // Points into r, which must outlive d and a.
    const Dict* d = r.value->As<Dict>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Integer(0), 9);
    EXPECT_EQ(*d->String(1), "C0");
    const Array* a = d->Find(2)->As<Array>();
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[0], Value(std::int32_t{-70000}));
    // The double that was packed must arrive as a float; 2.5 is exact in both, so equality holds.
    EXPECT_EQ((*a)[1], Value(2.5f));
    EXPECT_EQ(*d->Find(3), Value(eng::Vector2(1.0f, 2.0f)));
}

} // namespace
