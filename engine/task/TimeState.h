#pragma once
// The clock of one world (seconds). The world advances it every frame and every physics step;
// game code reads it through engine/core/Time.h. It sits here, below the objects, because the
// task runner times its waits by it.

namespace eng {

struct TimeState {
    double time = 0;              // scaled; advanced by deltaTime at the start of each frame
    double unscaledTime = 0;      // real time of the frame start
    double realtime = 0;          // real time as the platform clock reports it
    double fixedTime = 0;         // scaled time of the last physics step
    long long fixedStepCount = 0; // physics steps taken so far (counts what AdvanceClock skips too)
    float deltaTime = 0;          // scaled frame time (the fixed step inside physics steps)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f; // a long frame is cut to this (caps physics steps)
    float timeScale = 1;
    int frameCount = 0; // frames begun so far (the first frame is 1)
    bool inFixedStep = false;
    double frameTime = 0; // the frame's scaled time, restored after the physics steps
    float frameDelta = 0;
};

} // namespace eng
