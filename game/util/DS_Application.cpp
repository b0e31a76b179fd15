#include "game/util/DS_Application.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

using eng::AppSettings;
using eng::RuntimePlatform;

bool DS_Application::IsAndroid() const {
    return m_ForceAndroid || AppSettings::platform() == RuntimePlatform::Android;
}

bool DS_Application::IsIOS() const {
    return m_ForceIOS || AppSettings::platform() == RuntimePlatform::IPhonePlayer;
}

void DS_Application::Awake() {
    if (IsDuplicate()) {
        // Inert, not destroyed: its object and whatever else is on it stay.
        m_WillDestroy = true;
        SetEnabled(false); // no per-frame step either
        return;
    }
    L_SingletonNULL<DS_Application>::Awake();
    if (AppSettings::platform() == RuntimePlatform::Android)
        eng::Screen::SetOrientation(eng::ScreenOrientation::AutoRotation);
    SetEnabled(m_GC_Collect); // the per-frame step only collects memory
    m_IsDebug = AppSettings::isDebugBuild();
    // (There is no in-game log viewer in this build to remove.)
    eng::Screen::SetSleepTimeout(m_SleepTimeout);
    AppSettings::SetTargetFrameRate(m_TargetFrameRate);
    if (!AppSettings::isDebugBuild() || m_ForceRelease) {
        m_ForceAndroid = false;
        m_ForceIOS = false;
        eng::Log::SetMinimumLevel(eng::LogLevel::Warning);
    }
    AppSettings::SetRunInBackground(m_RunInBackground);
}

void DS_Application::Update() {
    if (m_GC_Collect && eng::Time::frameCount() % 30 == 0) AppSettings::CollectUnusedMemory();
}

void DS_Application::ToggleRunInBackground() {
    m_RunInBackground = !m_RunInBackground;
    AppSettings::SetRunInBackground(m_RunInBackground);
    eng::Log::Info(std::string("Run In Background : ") + (m_RunInBackground ? "true" : "false"));
}
