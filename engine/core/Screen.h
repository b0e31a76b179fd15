#pragma once
// Screen and application settings of the current world: what a phone's player would set on
// its device (sleep time-out, orientation, frame rate, running in the background) and what
// the build is (platform, debug). The platform backend reads these and applies them.

namespace eng {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer, WebGLPlayer };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// Sleep time-out values: a number of seconds, or one of these.
inline constexpr int kSleepNeverSleep = -1;
inline constexpr int kSleepSystemSetting = -2;

struct AppState {
    int screenWidth = 1280; // pixels
    int screenHeight = 720;
    int sleepTimeout = kSleepSystemSetting;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int targetFrameRate = -1; // -1: the platform's default
    bool runInBackground = false;
};

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height); // set by the platform backend
    static int sleepTimeout();
    static void SetSleepTimeout(int seconds);
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
};

class AppSettings {
public:
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool runInBackground();
    static void SetRunInBackground(bool run);

    // What this build runs on, decided when it is compiled.
    static constexpr RuntimePlatform platform() {
#if defined(__ANDROID__)
        return RuntimePlatform::Android;
#elif defined(__APPLE__) && defined(BILLIARDS_IOS)
        return RuntimePlatform::IPhonePlayer;
#elif defined(__EMSCRIPTEN__)
        return RuntimePlatform::WebGLPlayer;
#elif defined(_WIN32)
        return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
        return RuntimePlatform::OSXPlayer;
#else
        return RuntimePlatform::LinuxPlayer;
#endif
    }
    // A debug build is one compiled without NDEBUG.
    static constexpr bool isDebugBuild() {
#ifdef NDEBUG
        return false;
#else
        return true;
#endif
    }
    // Hands unused heap memory back to the system where the C library can.
    static void CollectUnusedMemory();
};

} // namespace eng
