/*
 * Checks the countdown, the repeating interval check and the real-time frame timer, with Headless
 * moving the clock by fixed steps. The countdown and the interval check are plain objects that are
 * not attached to the world; they follow the engine's time, so it is enough to advance frames
 * between the calls.
 */
#include "game/util/DS_CountDown.h"
#include "game/util/DS_Time.h"
#include "game/util/DS_Timer.h"

#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

TEST(DS_CountDown, PausedTimeDoesNotCount) {
    eng::World world;
    eng::Headless headless(world);
    DS_CountDown c;
    c.m_StartTime = 10;
    c.Start(0); // the default length
    headless.Advance(3, 0.1f);
    c.SetPause(true);
    float frozen = c.GetTime();
    EXPECT_NEAR(frozen, 7, 1e-3);
    headless.Advance(5, 0.1f);
    EXPECT_FLOAT_EQ(c.GetTime(), frozen);
    c.SetPause(true); // pausing a paused countdown changes nothing
    c.SetPause(false);
    EXPECT_NEAR(c.GetTime(), 7, 1e-3);
    // m_Time is the moment of the end: 10 s of length plus the 5 s spent paused. At 8 s that
    // leaves 7, and AddTime(2) then makes it 9.
    EXPECT_NEAR(c.m_Time, 15, 1e-3) << "ends 15 s after its start";
    c.AddTime(2);
    EXPECT_NEAR(c.GetTime(), 9, 1e-3);
}

// A stopped countdown has no time left, whether it was stopped running or paused, and stays
// stopped when unpaused; only a new start runs it again.
TEST(DS_CountDown, AStoppedCountdownHasNoTimeLeftAndUnpausingDoesNotRestartIt) {
    for (bool pausedFirst : {false, true}) {
        SCOPED_TRACE(pausedFirst ? "stopped while paused" : "stopped while running");
        eng::World world;
        eng::Headless headless(world);
        DS_CountDown c;
        c.Start(10);
        headless.Advance(3, 0.1f);
        if (pausedFirst) c.SetPause(true);
        headless.Advance(1, 0.1f);
        c.Stop();
        EXPECT_EQ(c.GetTime(), 0);
        c.SetPause(false);
        headless.Advance(2, 0.1f);
        EXPECT_EQ(c.GetTime(), 0) << "unpausing does not run it again";
        // Resume and a full pause cycle are tried as well, since neither may bring back time after
        // Stop.
        c.Resume();
        c.SetPause(true);
        c.SetPause(false);
        headless.Advance(2, 0.1f);
        EXPECT_EQ(c.GetTime(), 0);
        c.Start(5);
        headless.Advance(1, 0.1f);
        EXPECT_NEAR(c.GetTime(), 4, 1e-3) << "a new start runs as usual";
    }
}

TEST(DS_Time, ChecksRearmAndRestart) {
    eng::World world;
    eng::Headless headless(world);
    DS_Time t;
    t.Set(1);
    int fired = 0;
    for (int i = 0; i < 35; ++i) {
        headless.Frame(0.1f);
        if (t.Check()) ++fired;
    }
    // 35 frames of 0.1 s make 3.5 s; a successful Check starts the next 1 s interval, so it fires
    // three times and half an interval is left over.
    EXPECT_EQ(fired, 3);
    t.Restart(0.25f);
    EXPECT_FALSE(t.IsEnd());
    headless.Advance(0.3f, 0.1f);
    EXPECT_TRUE(t.IsEnd());
}

TEST(DS_Timer, MeasuresRealFrameTimeAndTheFirstIsS) {
    eng::World world;
    eng::Headless headless(world);
    auto* first = world.CreateObject("t1")->AddComponent<DS_Timer>();
    world.CreateObject("t2")->AddComponent<DS_Timer>();
    EXPECT_EQ(DS_Timer::S(), first);
    eng::Time::SetTimeScale(0.5f);
    headless.Frame(0.05f);
    headless.Frame(0.05f);
    // With the time scale at 0.5, scaled time would give 0.025 here.
    EXPECT_NEAR(first->m_Rate, 0.05f, 1e-6) << "real time, not scaled";
}
