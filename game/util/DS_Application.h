#pragma once
// The application's settings object: which device the game believes it runs on (with force
// flags for tests), debug or release, frame rate, screen sleep and running in the background.

#include "game/base/Singletons.h"

class DS_Application : public L_SingletonNULL<DS_Application> {
public:
    bool m_RunInBackground = true;
    int m_SleepTimeout = -1; // -1: the screen never sleeps
    int m_TargetFrameRate = 300;
    bool m_GC_Collect = true;
    bool m_ForceRelease = false;
    bool m_ForceAndroid = false; // treat the device as Android
    bool m_ForceIOS = false;     // treat the device as iOS
    bool m_IsDebug = false;      // from the build

    bool IsDebug() const { return m_IsDebug && !m_ForceRelease; }
    bool IsAndroid() const;
    bool IsIOS() const;

    // The debug command: toggles running in the background and logs the new state.
    void ToggleRunInBackground();

    void Awake() override;
    void Update() override;
};
