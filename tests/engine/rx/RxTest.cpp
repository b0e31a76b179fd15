/*
 * Drives reactive streams with simulated frames and checks what reaches the subscriber and when
 * each subscription ends. Streams advance only as headless runs frames, so every change to a
 * watched value is followed by at least one frame.
 */
#include "engine/rx/Rx.h"

#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

using namespace eng;

TEST(Rx, EveryUpdateWhereFirstEndsByItself) {
    World world;
    Headless headless(world);
    bool signedIn = true;
    int fired = 0;
    rx::Subscription sub =
        rx::EveryUpdate().Where([&](int64_t) { return !signedIn; }).First().Subscribe([&](int64_t) {
            ++fired;
        });
    headless.Frames(3, 0.01f);
    EXPECT_EQ(fired, 0);
    signedIn = false;
    headless.Frames(3, 0.01f);
    EXPECT_EQ(fired, 1);
    // First ends the subscription after its one value, without a call to Dispose.
    EXPECT_TRUE(sub.disposed());
}

TEST(Rx, IntervalInScaledTimeAndDispose) {
    World world;
    Headless headless(world);
    std::vector<int64_t> ticks;
    rx::Subscription sub = rx::Interval(5.0f).Subscribe([&](int64_t n) { ticks.push_back(n); });
    headless.Advance(16, 0.1f);
    // Sixteen seconds contain ticks at 5, 10 and 15, numbered from 0.
    EXPECT_EQ(ticks, (std::vector<int64_t>{0, 1, 2}));
    Time::SetTimeScale(0);
    headless.Advance(20, 0.1f);
    EXPECT_EQ(ticks.size(), 3u);
    // Time must run again here, or the stopped clock would hide a failed Dispose. The second
    // Dispose must do nothing.
    Time::SetTimeScale(1);
    sub.Dispose();
    sub.Dispose();
    headless.Advance(20, 0.1f);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST(Rx, ChangeDetectionAndSubscriptionsTiedToAnObject) {
    World world;
    Headless headless(world);
    int value = 1;
    std::vector<int> seen;
    struct Owner : Behaviour {};
    auto* owner = world.CreateObject("owner")->AddComponent<Owner>();
    rx::EveryValueChanged([&] { return value; }).Subscribe([&](int v) { seen.push_back(v); }).AddTo(owner);
    headless.Frames(2, 0.01f);
    value = 2;
    headless.Frames(2, 0.01f);
    // Writing an equal value is no change, so no second 2 is seen.
    value = 2;
    headless.Frame(0.01f);
    value = 3;
    headless.Frame(0.01f);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    world.Destroy(owner->gameObject());
    // Lets the destruction take effect before the value changes again.
    headless.Frame(0.01f);
    value = 4;
    headless.Frames(2, 0.01f);
    EXPECT_EQ(seen.size(), 3u);
}
