#pragma once
// The SDL2 backend: a window with an OpenGL ES 3.0 context, and the platform's events fed into
// a World's input — mouse, wheel, touches and keys, the phone's back key (and Escape) as
// KeyCode::Escape. It also reports what the game must react to: a window hidden or minimised
// (the game pauses), a lost GL context (the renderer makes its GPU objects again), a size
// change, the safe area. Headless runs use Headless instead; screenshots open this window on
// SDL's offscreen driver (or under Xvfb) and never show it.

#include "engine/core/World.h"
#include "engine/math/Rect.h"

#include <memory>
#include <string>

namespace eng {

class SdlWindow {
public:
    struct Options {
        std::string title = "Billiards";
        int width = 1280, height = 720;
        bool hidden = false; // never shown (screenshots)
        bool vsync = true;   // frame pacing at the display's rate
        bool resizable = true;
    };

    // Opens the window and its context; none, with `error` saying why, when the display or
    // GLES 3 is not available.
    static std::unique_ptr<SdlWindow> Open(const Options& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Takes every waiting event; input goes to `world`'s input state and the world's screen
    // size follows the window. False once the window was closed (or the app asked to quit).
    bool PumpEvents(World& world);
    void SwapBuffers();

    int drawableWidth() const { return m_Width; }
    int drawableHeight() const { return m_Height; }
    // Hidden or minimised: the game pauses and draws nothing.
    bool paused() const { return m_Paused; }
    // True once after the platform destroyed the GL context's objects (the renderer rebuilds).
    bool TakeContextLost();
    // The part of the window free of notches and rounded corners, pixels from the bottom left
    // (the whole window on a desktop).
    Rect safeArea() const;
    // The video driver in use ("x11", "wayland", "offscreen", …).
    std::string driver() const;
    // Whether a display can be opened at all (false on a machine without one; offscreen
    // rendering may still work).
    static bool HasDisplay();

private:
    SdlWindow() = default;
    void UpdateSize(World& world);
    void RestoreContext();

    struct Impl;
    std::unique_ptr<Impl> m;
    int m_Width = 0, m_Height = 0;
    bool m_Paused = false;
    bool m_ContextLost = false;
};

} // namespace eng
