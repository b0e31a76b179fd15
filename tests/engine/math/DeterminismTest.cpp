// Golden hash of the bits of a few thousand trigonometry, rotation and random outputs. The
// test command runs this suite in an optimised build and again in an unoptimised sanitizer
// build; the same constant passing in both (and with other compilers) is what lets the
// server replay a client's stroke. If the constant has to change, the simulation's results
// change with it: old replays and recorded strokes no longer reproduce.

#include "engine/math/DMath.h"
#include "engine/math/Heading.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>

namespace {

using namespace eng;

struct Fnv1a {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    int count = 0;
    void Add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (v >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
        ++count;
    }
    void Add(float f) { Add(std::bit_cast<std::uint32_t>(f)); }
    void Add(Vector3 v) { Add(v.x), Add(v.y), Add(v.z); }
    void Add(const Quaternion& q) { Add(q.x), Add(q.y), Add(q.z), Add(q.w); }
};

std::uint64_t HashOfOutputs(int* count) {
    Fnv1a h;
    Random random(20240601);
    for (int i = 0; i < 500; ++i) {
        // Angles the table sees: a few turns either way, in radians and degrees.
        const float rad = random.Range(-60.0f, 60.0f);
        const float deg = random.Range(-3000.0f, 3000.0f);
        const float unit = random.Range(-1.0f, 1.0f);
        const float y = random.Range(-50.0f, 50.0f);
        const float x = random.Range(-50.0f, 50.0f);
        h.Add(dmath::Sin(rad)), h.Add(dmath::Cos(rad)), h.Add(dmath::Tan(rad));
        h.Add(dmath::SinDeg(deg)), h.Add(dmath::CosDeg(deg));
        h.Add(dmath::Asin(unit)), h.Add(dmath::Acos(unit)), h.Add(dmath::Atan(y));
        h.Add(dmath::Atan2(y, x)), h.Add(dmath::Atan2Deg(y, x));
        // Large and tiny arguments exercise the exact reduction and the series' low end.
        h.Add(dmath::Sin(std::bit_cast<float>(random.NextUInt32() & 0x7F7FFFFFu)));
        h.Add(dmath::Cos(std::bit_cast<float>(random.NextUInt32() & 0x7F7FFFFFu)));

        const Vector3 a{x, unit, y};
        const Vector3 b{y, deg * 0.01f, rad};
        h.Add(Vector3::Angle(a, b)), h.Add(Heading(a)), h.Add(HeadingDirection(deg));
        const Quaternion q = Quaternion::Euler(deg, rad * 10.0f, y);
        const Quaternion r = Quaternion::LookRotation(b, Vector3::up());
        h.Add(q), h.Add(q.EulerAngles()), h.Add(r), h.Add(Quaternion::Slerp(q, r, random.NextFloat()));
        h.Add(Quaternion::FromToRotation(a, b)), h.Add(q * b);

        h.Add(random.NextUInt32()), h.Add(random.NextFloat());
        h.Add(static_cast<std::uint32_t>(random.Range(-7, 100)));
    }
    *count = h.count;
    return h.hash;
}

// Recorded with GCC 12 at -O2; the same value comes out of -O0 (with sanitizers), -O3 and
// Clang 14 builds.
constexpr std::uint64_t kGolden = 0x65920451342A7660ull;

TEST(Determinism, TrigRotationAndRandomOutputsHashToTheRecordedConstant) {
    int count = 0;
    const std::uint64_t hash = HashOfOutputs(&count);
    EXPECT_EQ(count, 500 * 42);
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, kGolden) << "hash of " << count << " outputs is " << text;
}

} // namespace
