/*
 * Start either removes the whole object or launches an endless coroutine that measures the frame
 * rate and rewrites the text.
 */
#include "game/util/DS_Fps.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "game/util/DS_Application.h"

#include <cstdio>

void DS_Fps::Start() {
    DS_Application* app = DS_Application::S();
    // The application object decides when there is one; otherwise the engine's build flag does.
    bool release = app ? !app->IsDebug() : !eng::AppSettings::isDebugBuild();
    if (release) {
        gameObject()->world().Destroy(gameObject());
        return;
    }
    StartCoroutine(IE_Measure());
}

eng::Task DS_Fps::IE_Measure() {
    for (;;) {
        int lastFrames = eng::Time::frameCount();
        float lastTime = eng::Time::realtimeSinceStartup();
        co_await eng::WaitForSeconds(frequency);
        // The wait runs in game time, so the real time that passed is measured rather than assumed
        // to be `frequency`.
        float seconds = eng::Time::realtimeSinceStartup() - lastTime;
        int frames = eng::Time::frameCount() - lastFrames;
        // 30 frames in 0.5 real seconds give 60; the test avoids dividing by zero.
        FramesPerSec = seconds > 0 ? eng::Mathf::RoundToInt(static_cast<float>(frames) / seconds) : 0;
        char buf[64];
        if (m_ShowFps)
            std::snprintf(buf, sizeof buf, "%d fps", FramesPerSec);
        else
            std::snprintf(buf, sizeof buf, "%.3f fdt", static_cast<double>(eng::Time::fixedDeltaTime()));
        m_Text = buf;
        m_ShowFps = !m_ShowFps;
    }
}
