// The creation limits' token buckets on a clock the test moves: one bucket per address, a
// burst then the rate, and no limit at a rate of 0.

#include "server/service/RateBuckets.h"

#include <gtest/gtest.h>

using namespace srv;
using namespace std::chrono_literals;

namespace {

TEST(RateBuckets, EachAddressHasItsOwnBurstThenTheRate) {
    RateBuckets buckets(CreationRate{.PerMinute = 6, .Burst = 3});
    auto t = RateBuckets::Clock::time_point{} + 1h;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(buckets.Take("10.0.0.1", t)) << i;
    EXPECT_FALSE(buckets.Take("10.0.0.1", t));
    EXPECT_FALSE(buckets.Take("10.0.0.1", t + 9s)) << "6 a minute: one each 10 s";
    EXPECT_TRUE(buckets.Take("10.0.0.1", t + 10s));
    EXPECT_FALSE(buckets.Take("10.0.0.1", t + 11s)) << "a refused take costs nothing, takes nothing";
    EXPECT_TRUE(buckets.Take("10.0.0.2", t)) << "another address is not affected";

    // Refilled buckets are forgotten at the next sweep; a forgotten one starts full.
    EXPECT_TRUE(buckets.Take("10.0.0.3", t + 2h));
    EXPECT_EQ(buckets.Keys(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(buckets.Take("10.0.0.1", t + 2h)) << i;
}

TEST(RateBuckets, ARateOfZeroIsNoLimit) {
    RateBuckets buckets(CreationRate{.PerMinute = 0, .Burst = 1});
    auto t = RateBuckets::Clock::time_point{} + 1h;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(buckets.Take("10.0.0.1", t));
    EXPECT_EQ(buckets.Keys(), 0u);
    TokenBucket one;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(one.Take(CreationRate{}, t));
}

} // namespace
