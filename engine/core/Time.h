#pragma once
// Time of the current world, as game code reads it (seconds). `time` is scaled game time,
// `unscaledTime` and `realtimeSinceStartup` are not affected by the time scale. During the
// physics steps of a frame `time` reads the physics clock and `deltaTime` the fixed step.

#include "engine/task/TimeState.h"

namespace eng {

class Time {
public:
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static float fixedTime();
    static float fixedDeltaTime();
    // Physics steps taken so far: counting steps since an event gives the same interval whatever
    // the clock reads (a float time difference rounds by the clock's magnitude).
    static long long fixedStepCount();
    static void SetFixedDeltaTime(float seconds);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
    static bool inFixedTimeStep();
    static TimeState& State(); // of the current world
};

} // namespace eng
