/*
 * Drives GYield's shared waits and named tasks through small coroutines in a headless world. The
 * coroutines belong to one runner object and move on only when a test runs frames with a fixed
 * time step. A test therefore notes a counter or flag, runs some frames and looks again to tell a
 * running task from a stopped one. Waits that no coroutine needs are asked directly through
 * keepWaiting.
 */
#include "game/base/GYield.h"

#include "engine/core/World.h"
#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {
struct Runner : Behaviour {};

// Counts one step per frame and never ends by itself. The counter is held by reference, so it must
// outlive the task or the task must be stopped first.
Task Forever(int& steps) {
    for (;;) {
        ++steps;
        co_await NextFrame{};
    }
}

// The order of the members matters: headless and runner are both built from world, so world has to
// come first.
struct GYieldFixture : ::testing::Test {
    World world;
    Headless headless{world};
    Runner* runner = world.CreateObject("runner")->AddComponent<Runner>();
};
using GYieldTest = GYieldFixture;
} // namespace

TEST_F(GYieldTest, TimedWaitsAreSharedPerExactDuration) {
    EXPECT_EQ(&GYield::WaitForSeconds(0.5f), &GYield::WaitForSeconds(0.5f));
    // nextafter gives the closest float above 0.5, so even the smallest difference in duration
    // must yield another wait object.
    EXPECT_NE(&GYield::WaitForSeconds(0.5f), &GYield::WaitForSeconds(std::nextafter(0.5f, 1.0f)));
    // The identifier plays no part in the sharing: "a" and "b" get the same object for one second.
    EXPECT_EQ(&GYield::WaitForSeconds("a", 1.0f), &GYield::WaitForSeconds("b", 1.0f));
    EXPECT_EQ(GYield::WaitForSeconds("c", 1.0f).id, "c") << "the latest request sets the identifier";
    EXPECT_EQ(&GYield::WaitForEndOfFrame(), &GYield::WaitForEndOfFrame());
}

TEST_F(GYieldTest, StartTaskPolicies) {
    struct Case {
        GYield::PrevTask policy;
        bool firstRunsOn;
        bool secondRuns;
    };
    // With a task already running under the identifier, Continue keeps it and drops the new one,
    // Stop replaces it, and Multiple lets both run.
    for (Case c : {Case{GYield::PrevTask::Continue, true, false}, Case{GYield::PrevTask::Stop, false, true},
                   Case{GYield::PrevTask::Multiple, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        std::string id = "task" + std::to_string(static_cast<int>(c.policy));
        int first = 0, second = 0;
        TaskId h1 = GYield::StartTask(runner, id, Forever(first), GYield::PrevTask::Stop);
        headless.Frame(0.01f);
        TaskId h2 = GYield::StartTask(runner, id, Forever(second), c.policy);
        // Taken after the second start and before the frames, so a higher count later means that
        // the first task really survived the policy.
        int firstBefore = first;
        headless.Frames(3, 0.01f);
        EXPECT_EQ(first > firstBefore, c.firstRunsOn);
        EXPECT_EQ(second > 0, c.secondRuns);
        EXPECT_TRUE(GYield::IsRunning(id));
        if (c.policy == GYield::PrevTask::Multiple) {
            // only the newer handle is recorded: stopping by id ends the second only
            GYield::StopTask(runner, id);
            int f = first, s = second;
            headless.Frames(2, 0.01f);
            EXPECT_GT(first, f);
            EXPECT_EQ(second, s);
            // The identifier no longer leads to the first task, so it takes its own handle to end
            // it.
            runner->StopCoroutine(h1);
        }
        (void)h2;
        // The tasks refer to this pass's local counters, so they must be gone before the next case
        // begins.
        runner->StopAllCoroutines();
    }
}

TEST_F(GYieldTest, StopEndsANamedTaskAndItsBoundWaits) {
    int steps = 0;
    runner->StartCoroutine(GYield::Start("named", Forever(steps)));
    headless.Frames(2, 0.01f);
    EXPECT_TRUE(GYield::IsRunning("named"));
    GYield::Stop("named");
    int at = steps;
    headless.Frames(3, 0.01f);
    EXPECT_EQ(steps, at) << "the task ends at its next step";
    EXPECT_EQ(world.tasks().RunningCount(), 0);
    EXPECT_FALSE(GYield::IsRunning("named"));

    // A wait bound to an identifier ends at its next check once the identifier is stopped,
    // long before its time, and the task waiting on it goes on.
    int namedSteps = 0;
    runner->StartCoroutine(GYield::Start("bound", Forever(namedSteps)));
    bool waitEnded = false;
    // The flag is a parameter and not a capture: the lambda object dies at the end of this
    // statement, while the coroutine frame keeps its own parameters.
    runner->StartCoroutine([](bool& ended) -> Task {
        co_await GYield::WaitForSeconds("bound", 100.0f);
        ended = true;
    }(waitEnded));
    headless.Frames(3, 0.01f);
    EXPECT_FALSE(waitEnded);
    GYield::Stop("bound");
    headless.Frame(0.01f);
    EXPECT_TRUE(waitEnded);
    EXPECT_EQ(world.tasks().RunningCount(), 0);
}

TEST_F(GYieldTest, WaitActionTimesOutInGameTimeAndNeverAtTimeScaleZero) {
    bool done = false;
    GYield::WaitAction action(0.5f, [] { return true; });
    runner->StartCoroutine([](GYield::WaitAction& a, bool& d) -> Task {
        co_await a;
        d = true;
    }(action, done));
    // Four frames make 0.4 s, short of the 0.5 s limit; two more pass it at about 0.6 s.
    headless.Frames(4, 0.1f);
    EXPECT_FALSE(done);
    headless.Frames(2, 0.1f);
    EXPECT_TRUE(done);
    EXPECT_TRUE(action.timeOut);

    // At scale zero the 100 frames add no game time, although their steps sum to 10 s. The scale
    // is static state, so it is set back to 1 before the next part.
    Time::SetTimeScale(0);
    GYield::WaitAction frozen(0.5f, [] { return true; });
    headless.Frames(100, 0.1f);
    EXPECT_TRUE(frozen.keepWaiting());
    EXPECT_FALSE(frozen.timeOut);
    Time::SetTimeScale(1);

    bool flag = true;
    GYield::WaitAction conditional(10.0f, [&] { return flag; });
    EXPECT_TRUE(conditional.keepWaiting());
    // The condition captured flag by reference, so the next keepWaiting sees the change.
    flag = false;
    EXPECT_FALSE(conditional.keepWaiting());
    EXPECT_FALSE(conditional.timeOut) << "a false condition ends the wait without a time-out";
}

TEST_F(GYieldTest, WaitTouchStartedWithThePointerUpEndsOnlyAtTheNextRelease) {
    bool done = false;
    runner->StartCoroutine([](bool& d) -> Task {
        co_await GYield::WaitTouch();
        d = true;
    }(done));
    // With the pointer already up, the wait must not take that state for a release; the press
    // alone does not end it either.
    headless.Frames(3, 0.01f);
    EXPECT_FALSE(done);
    headless.PointerDown({10, 10});
    headless.Frame(0.01f);
    EXPECT_FALSE(done);
    headless.PointerUp({10, 10});
    headless.Frame(0.01f);
    EXPECT_TRUE(done);
}
