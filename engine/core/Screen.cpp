/*
 * Reads and writes the screen and application settings in the current world's AppState. The state
 * is looked up at each call, so a setting belongs to the world that was current then. The setters
 * only store values.
 */
#include "engine/core/Screen.h"

#include "engine/core/World.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

static AppState& App() {
    return World::Current().app();
}

int Screen::width() {
    return App().screenWidth;
}
int Screen::height() {
    return App().screenHeight;
}
void Screen::SetSize(int w, int h) {
    // Both sides must be positive or neither is stored: 800 by 0 leaves 1280 by 720 as it was.
    if (w > 0 && h > 0) {
        App().screenWidth = w;
        App().screenHeight = h;
    }
}
int Screen::sleepTimeout() {
    return App().sleepTimeout;
}
void Screen::SetSleepTimeout(int seconds) {
    App().sleepTimeout = seconds;
}
ScreenOrientation Screen::orientation() {
    return App().orientation;
}
void Screen::SetOrientation(ScreenOrientation o) {
    App().orientation = o;
}

int AppSettings::targetFrameRate() {
    return App().targetFrameRate;
}
void AppSettings::SetTargetFrameRate(int fps) {
    App().targetFrameRate = fps;
}
bool AppSettings::runInBackground() {
    return App().runInBackground;
}
void AppSettings::SetRunInBackground(bool run) {
    App().runInBackground = run;
}

void AppSettings::CollectUnusedMemory() {
#if defined(__GLIBC__)
    // This is a glibc call; with other C libraries the method does nothing.
    malloc_trim(0);
#endif
}

} // namespace eng
