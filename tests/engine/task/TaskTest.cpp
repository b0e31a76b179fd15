/*
 * Runs coroutines frame by frame in a world without a window, and checks when each wait ends and
 * what ends a task early. The fixture owns the world, the headless driver that steps it and one
 * behaviour on which the tests start their tasks. Starting a task runs it at once to its first
 * co_await, and later steps happen only inside headless frames, so a counter is one ahead of the
 * number of frames run. Tasks report back through references to locals of the test, which have to
 * outlive them.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Headless.h"
#include "tests/support/CountingNew.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Adds nothing to Behaviour; it is there to own tasks.
struct Runner : Behaviour {};

struct TaskFixture : ::testing::Test {
    // The order of these members matters: the driver takes a reference to the world and the runner
    // is created in it, so the world has to be built first.
    World world;
    Headless headless{world};
    Runner* runner = world.CreateObject("runner")->AddComponent<Runner>();
};

using Tasks = TaskFixture;

// Counts before it waits: n is 1 right after the start and k + 1 after k frames, up to times. The
// last step is followed by one more wait, so the task ends in frame number times.
Task Count(int& n, int times) {
    for (int i = 0; i < times; ++i) {
        ++n;
        co_await NextFrame{};
    }
}

} // namespace

TEST_F(Tasks, StartRunsToTheFirstWaitAndEachWaitEndsWhenItShould) {
    struct Case {
        const char* name;
        std::function<Task(bool&)> body;
        float dt;
        int framesUntilDone; // frames after the start frame
    };
    float flag = 0;
    // A coroutine reaches a lambda's captures through the lambda object, not through a copy in its
    // own frame. The cases that capture flag therefore need this vector to stay alive until their
    // tasks are done.
    std::vector<Case> cases = {
        {"next frame",
         [](bool& done) -> Task {
             co_await NextFrame{};
             done = true;
         },
         0.1f, 1},
        {"0.5 scaled seconds",
         [](bool& done) -> Task {
             co_await WaitForSeconds(0.5f);
             done = true;
         },
         0.1f, 5},
        {"0.25 real seconds",
         [](bool& done) -> Task {
             // Frames of 0.1 reach 0.1, 0.2 and 0.3, so the wait ends in the third frame, the
             // first at or past 0.25.
             co_await WaitForSecondsRealtime(0.25f);
             done = true;
         },
         0.1f, 3},
        {"zero seconds still waits a frame",
         [](bool& done) -> Task {
             co_await WaitForSeconds(0);
             done = true;
         },
         0.1f, 1},
        // `flag` counts the frames already run, so frame k checks the predicate with flag = k - 1.
        {"until",
         [&flag](bool& done) -> Task {
             co_await WaitUntil([&] { return flag >= 3; });
             done = true;
         },
         0.1f, 4},
        {"while",
         [&flag](bool& done) -> Task {
             co_await WaitWhile([&] { return flag < 2; });
             done = true;
         },
         0.1f, 3},
        {"nested task",
         [](bool& done) -> Task {
             int n = 0;
             // Count(n, 3) ends in frame 3, and the outer task has to go on in that same frame; a
             // hand-over one frame later would give 4.
             co_await Count(n, 3);
             done = n == 3;
         },
         0.1f, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        flag = 0;
        bool done = false;
        runner->StartCoroutine(c.body(done));
        int frames = 0;
        // The limit turns a wait that never ends into a failed comparison instead of a hang.
        while (!done && frames < 100) {
            headless.Frame(c.dt);
            flag += 1;
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilDone);
    }
    EXPECT_EQ(world.tasks().RunningCount(), 0);
}

TEST_F(Tasks, ScaledWaitsStopAtTimeScaleZeroRealOnesDoNot) {
    bool scaled = false, real = false;
    // The flag is a parameter and not a capture because this lambda is a temporary that is gone
    // after the statement, while parameters live in the coroutine's frame.
    runner->StartCoroutine([](bool& d) -> Task {
        co_await WaitForSeconds(0.1f);
        d = true;
    }(scaled));
    runner->StartCoroutine([](bool& d) -> Task {
        co_await WaitForSecondsRealtime(0.1f);
        d = true;
    }(real));
    Time::SetTimeScale(0);
    // A full second of real time passes, ten times what either task waits for, yet scaled time
    // stands still.
    headless.Frames(20, 0.05f);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    Time::SetTimeScale(1);
    headless.Frames(3, 0.05f);
    EXPECT_TRUE(scaled);
}

TEST_F(Tasks, StopSinglyOrAllAndDeathWithTheObject) {
    int a = 0, b = 0;
    TaskId ta = runner->StartCoroutine(Count(a, 1000));
    runner->StartCoroutine(Count(b, 1000));
    headless.Frames(2, 0.01f);
    runner->StopCoroutine(ta);
    headless.Frames(2, 0.01f);
    // a is 1 at the start and gains 2 before the stop; b runs through all four frames and reaches
    // 5.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    EXPECT_FALSE(runner->IsRunning(ta));
    runner->StopAllCoroutines();
    headless.Frames(2, 0.01f);
    EXPECT_EQ(b, 5);

    // Disabling the behaviour leaves its tasks running; deactivating the object ends them.
    int c = 0;
    runner->StartCoroutine(Count(c, 1000));
    runner->SetEnabled(false);
    headless.Frames(2, 0.01f);
    EXPECT_EQ(c, 3);
    // Switching off and on again with no frame between is enough to end the task, and activating
    // the object does not revive it.
    runner->gameObject()->SetActive(false);
    runner->gameObject()->SetActive(true);
    headless.Frames(2, 0.01f);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(world.tasks().RunningCount(), 0);

    // Starting on an inactive object starts nothing.
    runner->gameObject()->SetActive(false);
    int d = 0;
    // The count stays at 0 because the body is not run even to its first wait.
    EXPECT_FALSE(runner->StartCoroutine(Count(d, 5)).valid());
    EXPECT_EQ(d, 0);
    runner->gameObject()->SetActive(true);

    // Destruction ends them too, and a task may stop itself.
    int e = 0;
    runner->StartCoroutine(Count(e, 1000));
    // The id is known only once StartCoroutine has returned, so the task takes a reference and
    // waits a frame before it reads it.
    TaskId self;
    self = runner->StartCoroutine([](Runner* r, TaskId& me) -> Task {
        co_await NextFrame{};
        r->StopCoroutine(me);
        co_await NextFrame{};
        ADD_FAILURE() << "a task that stopped itself ran on";
    }(runner, self));
    world.Destroy(runner->gameObject());
    headless.Frames(3, 0.01f);
    // The start gives 1 and the first frame after Destroy gives 2, so the object still gets its
    // tasks run in that frame and is gone before the next.
    EXPECT_EQ(e, 2);
    EXPECT_EQ(world.tasks().RunningCount(), 0);
}

TEST_F(Tasks, RunWhileEndsTheInnerTaskWhenTheGuardFailsAndTheOuterGoesOn) {
    bool allowed = true;
    int inner = 0;
    bool outerDone = false;
    runner->StartCoroutine([](bool& ok, int& n, bool& finished) -> Task {
        co_await RunWhile(Count(n, 1000), [&] { return ok; });
        finished = true;
    }(allowed, inner, outerDone));
    headless.Frames(3, 0.01f);
    allowed = false;
    headless.Frames(2, 0.01f);
    // The start and three frames make 4. The guard is checked before the inner task is resumed, so
    // the frame in which it fails adds nothing.
    EXPECT_EQ(inner, 4);
    EXPECT_TRUE(outerDone);
}

TEST_F(Tasks, WaitingForAnotherTaskAndInstructions) {
    int n = 0;
    // This task ends in frame 4, which is why the waiting one is unfinished after three frames and
    // done after five.
    TaskId counter = runner->StartCoroutine(Count(n, 4));
    bool after = false;
    runner->StartCoroutine([](TaskId other, bool& done) -> Task {
        co_await other;
        done = true;
    }(counter, after));
    struct Countdown : CustomYieldInstruction {
        int left = 3;
        // Each call changes the count: from 3 it answers true at 2 and at 1, then false at 0, so
        // the third call ends the wait.
        bool keepWaiting() override { return --left > 0; }
    } countdown;
    bool instr = false;
    runner->StartCoroutine([](Countdown& c, bool& done) -> Task {
        co_await c;
        done = true;
    }(countdown, instr));
    headless.Frames(3, 0.01f);
    EXPECT_FALSE(after);
    EXPECT_TRUE(instr);
    headless.Frames(2, 0.01f);
    EXPECT_TRUE(after);
}

TEST_F(Tasks, AnExceptionEndsOnlyItsOwnTaskAndIsLoggedAsAnError) {
    LogCapture log;
    int n = 0;
    runner->StartCoroutine(Count(n, 1000));
    TaskId failing = runner->StartCoroutine([]() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("cue lost");
    }());
    headless.Frames(3, 0.01f);
    EXPECT_FALSE(runner->IsRunning(failing));
    EXPECT_EQ(world.tasks().RunningCount(), 1);
    // 1 from the start and 3 from the frames: the counting task missed no frame when the other one
    // threw.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(log.Count("task ended by an exception: cue lost", LogLevel::Error), 1);
}

TEST_F(Tasks, WaitingAllocatesNothingOnceRunning) {
    float limit = 1e9f;
    // Each task goes round three kinds of wait. The limit stays positive, so the predicate holds
    // whenever it is checked and the loop keeps moving.
    for (int i = 0; i < 100; ++i) {
        runner->StartCoroutine([](float& l) -> Task {
            for (;;) {
                co_await WaitForSeconds(0.05f);
                co_await WaitUntil([&] { return l > 0; });
                co_await NextFrame{};
            }
        }(limit));
    }
    headless.Frames(5, 0.016f); // let the wait lists reach their size
    long before = g_Allocations.load();
    // 200 frames make 3.2 seconds, so the 0.05 second wait is entered and left many times while
    // allocations are counted.
    headless.Frames(200, 0.016f);
    EXPECT_EQ(g_Allocations.load() - before, 0);
}
