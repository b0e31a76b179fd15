#pragma once
// Time of the current world, as game code reads it (seconds). `time` is scaled game time,
// `unscaledTime` and `realtimeSinceStartup` are not affected by the time scale. During the
// physics steps of a frame `time` reads the physics clock and `deltaTime` the fixed step.

namespace eng {

struct TimeState {
    double time = 0;           // scaled; advanced by deltaTime at the start of each frame
    double unscaledTime = 0;   // real time of the frame start
    double realtime = 0;       // real time as the platform clock reports it
    double fixedTime = 0;      // scaled time of the last physics step
    float deltaTime = 0;       // scaled frame time (the fixed step inside physics steps)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f; // a long frame is cut to this (caps physics steps)
    float timeScale = 1;
    int frameCount = 0;        // frames begun so far (the first frame is 1)
    bool inFixedStep = false;
    double frameTime = 0;      // the frame's scaled time, restored after the physics steps
    float frameDelta = 0;
};

class Time {
public:
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static float fixedTime();
    static float fixedDeltaTime();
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
