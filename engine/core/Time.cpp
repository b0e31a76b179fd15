#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace eng {

TimeState& Time::State() {
    return World::Current().time();
}
float Time::time() {
    return static_cast<float>(State().time);
}
float Time::deltaTime() {
    return State().deltaTime;
}
float Time::unscaledTime() {
    return static_cast<float>(State().unscaledTime);
}
float Time::unscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(State().realtime);
}
float Time::fixedTime() {
    return static_cast<float>(State().fixedTime);
}
long long Time::fixedStepCount() {
    return State().fixedStepCount;
}
float Time::fixedDeltaTime() {
    return State().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float s) {
    if (s > 0) State().fixedDeltaTime = s;
}
float Time::maximumDeltaTime() {
    return State().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float s) {
    if (s > 0) State().maximumDeltaTime = s;
}
float Time::timeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    State().timeScale = scale < 0 ? 0 : scale;
}
int Time::frameCount() {
    return State().frameCount;
}
bool Time::inFixedTimeStep() {
    return State().inFixedStep;
}

} // namespace eng
