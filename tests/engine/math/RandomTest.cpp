// The generator's sequence is fixed by its seed, and its conversions stay inside their bounds.

#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <vector>

namespace {

using eng::Random;

TEST(Random, SameSeedSameSequenceAndStateResumesIt) {
    Random a(42), b(42), c(43);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back(a.NextUInt32());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(b.NextUInt32(), first[i]);
    int same = 0;
    for (int i = 0; i < 1000; ++i)
        same += c.NextUInt32() == first[i];
    // Two unrelated 32-bit draws agree once in 2^32, so even one match in 1000 positions would be
    // rare.
    EXPECT_LT(same, 3);

    // The state is saved before the draw, so d must repeat `next` whatever its own seed was.
    const Random::State saved = a.GetState();
    const std::uint32_t next = a.NextUInt32();
    Random d(0);
    d.SetState(saved);
    EXPECT_EQ(d.NextUInt32(), next);
    a.Seed(42);
    EXPECT_EQ(a.NextUInt32(), first[0]);

    Random zero; // an all-zero state would repeat 0 for ever
    zero.SetState({});
    std::uint32_t any = 0;
    for (int i = 0; i < 10; ++i)
        any |= zero.NextUInt32();
    EXPECT_NE(any, 0u);
}

TEST(Random, FloatsAreInUnitIntervalOnTheTwoToTheMinus24Grid) {
    Random r(5);
    float lo = 1, hi = 0;
    double sum = 0;
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i) {
        const float f = r.NextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        // Multiplying by 2^24 is exact in float, so a product that survives the trip through int
        // proves f is a whole multiple of 2^-24.
        ASSERT_EQ(f * 16777216.0f, static_cast<float>(static_cast<int>(f * 16777216.0f)));
        lo = std::min(lo, f), hi = std::max(hi, f), sum += f;
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
    // The mean of 200000 uniform draws has a standard deviation of about 0.289 / 447 = 0.00065,
    // far inside the tolerance.
    EXPECT_NEAR(sum / kCount, 0.5, 0.005);
    for (int i = 0; i < 1000; ++i) {
        const float f = r.Range(-2.5f, 4.0f);
        ASSERT_GE(f, -2.5f);
        // The float overload may return its maximum, unlike the int overload tested below.
        ASSERT_LE(f, 4.0f);
    }
}

TEST(Random, IntRangeExcludesMaxCoversEveryValueAndHandlesEmptyRanges) {
    Random r(9);
    std::map<int, int> seen;
    for (int i = 0; i < 60000; ++i) {
        const int v = r.Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 6u);
    for (const auto& [value, count] : seen)
        EXPECT_NEAR(count, 10000, 500) << value; // about 5 sigma
    EXPECT_EQ(r.Range(7, 7), 7);
    // A reversed range is treated like an empty one and yields its first argument.
    EXPECT_EQ(r.Range(7, 2), 7);
    for (int i = 0; i < 1000; ++i) { // the full int span does not overflow
        // The span is 2^32 - 1, which fits an unsigned 32-bit value but not an int.
        const int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
    EXPECT_EQ(r.NextBelow(0), 0u);
    EXPECT_EQ(r.NextBelow(1), 0u);
}

TEST(Random, ShuffleIsAPermutationAndReachesEveryOrder) {
    Random r(3);
    std::map<std::array<int, 3>, int> orders;
    for (int i = 0; i < 6000; ++i) {
        std::array<int, 3> a{0, 1, 2};
        r.Shuffle(std::span(a));
        ++orders[a];
    }
    EXPECT_EQ(orders.size(), 6u);
    // The standard deviation is sqrt(6000 * 1/6 * 5/6), about 29, so 160 is over five of them.
    for (const auto& [order, count] : orders)
        EXPECT_NEAR(count, 1000, 160);

    std::vector<int> balls(15);
    std::iota(balls.begin(), balls.end(), 1);
    r.Shuffle(std::span(balls));
    std::vector<int> sorted = balls;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(sorted[i], i + 1);
    // An empty span must be accepted without touching an element.
    std::vector<int> empty;
    r.Shuffle(std::span(empty));
}

} // namespace
