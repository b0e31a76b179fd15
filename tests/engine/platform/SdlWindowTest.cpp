// The SDL window's events as the game sees them: window coordinates turned into pixels from the
// bottom left, buttons, the wheel, touches, Escape and the phone's back key as the back key,
// and a minimised window pausing the game. Runs on SDL's offscreen driver without a display.

#include "engine/platform/SdlWindow.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!eng::SdlWindow::HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = eng::SdlWindow::Open({.width = 320, .height = 200, .hidden = true, .vsync = false}, error);
        ASSERT_TRUE(window) << error;
        window->PumpEvents(world);
    }
    void Push(SDL_Event e) { SDL_PushEvent(&e); }
    void Frame() {
        window->PumpEvents(world);
        world.input().Sample();
    }
    eng::World world;
    std::unique_ptr<eng::SdlWindow> window;
};

TEST_F(SdlWindowTest, MouseAndWheelArriveInPixelsFromTheBottomLeft) {
    EXPECT_EQ(world.app().screenWidth, window->drawableWidth());
    EXPECT_EQ(world.app().screenHeight, 200);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10, e.motion.y = 20;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10, e.button.y = 20;
    Push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    Push(e);
    Frame();
    const eng::InputState& in = world.input();
    EXPECT_FLOAT_EQ(in.mousePosition().x, 10);
    EXPECT_FLOAT_EQ(in.mousePosition().y, 180);
    EXPECT_TRUE(in.GetKeyDown(eng::KeyCode::Mouse0));
    EXPECT_FLOAT_EQ(in.mouseScrollDelta().y, 1);

    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    Push(e);
    Frame();
    EXPECT_TRUE(in.GetKeyUp(eng::KeyCode::Mouse0));
}

TEST_F(SdlWindowTest, EscapeAndThePhonesBackKeyAreTheBackKey) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        Push(e);
        Frame();
        EXPECT_TRUE(world.input().GetKeyDown(eng::KeyCode::Escape)) << k;
        e.type = SDL_KEYUP;
        Push(e);
        Frame();
    }
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_m;
    Push(e);
    Frame();
    EXPECT_TRUE(world.input().GetKeyDown(eng::KeyCode::M));
}

TEST_F(SdlWindowTest, AFingerIsATouchAndThePointer) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.x = 0.5f, e.tfinger.y = 0.25f;
    e.tfinger.fingerId = 3;
    Push(e);
    Frame();
    const eng::InputState& in = world.input();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, eng::TouchPhase::Began);
    EXPECT_FLOAT_EQ(in.GetTouch(0).position.x, 0.5f * static_cast<float>(window->drawableWidth()));
    EXPECT_FLOAT_EQ(in.GetTouch(0).position.y, 150);
    EXPECT_TRUE(in.GetKeyDown(eng::KeyCode::Mouse0));
}

TEST_F(SdlWindowTest, AHiddenOrMinimisedWindowPausesTheGameAndAQuitEndsIt) {
    // Each event that pauses with the one that resumes after it: the window's own, and the
    // phone's going to the background and back.
    struct Case {
        uint32_t type;
        uint8_t pause, resume;
    };
    for (Case c : {Case{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                   Case{SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                   Case{SDL_APP_WILLENTERBACKGROUND, 0, 0}}) {
        SCOPED_TRACE(c.type);
        SDL_Event e{};
        e.type = c.type;
        e.window.event = c.pause;
        Push(e);
        EXPECT_TRUE(window->PumpEvents(world));
        EXPECT_TRUE(window->paused());
        // A resize or a focus change on the way does not resume a hidden game.
        e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        Push(e);
        window->PumpEvents(world);
        EXPECT_TRUE(window->paused());
        e = {};
        e.type = c.type == SDL_APP_WILLENTERBACKGROUND ? static_cast<uint32_t>(SDL_APP_DIDENTERFOREGROUND)
                                                       : c.type;
        e.window.event = c.resume;
        Push(e);
        window->PumpEvents(world);
        EXPECT_FALSE(window->paused());
    }
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    EXPECT_FALSE(window->PumpEvents(world));
}

TEST_F(SdlWindowTest, ALostContextIsReportedOnce) {
    EXPECT_FALSE(window->TakeContextLost());
    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    Push(e);
    window->PumpEvents(world);
    EXPECT_TRUE(window->TakeContextLost());
    EXPECT_FALSE(window->TakeContextLost()) << "once";
    // Back from the background with no current context: the window's own is made current
    // again (it still holds everything, so nothing is lost).
    SDL_GLContext mine = SDL_GL_GetCurrentContext();
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    e = {};
    e.type = SDL_APP_DIDENTERFOREGROUND;
    Push(e);
    window->PumpEvents(world);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), mine);
    EXPECT_FALSE(window->TakeContextLost());
}

} // namespace
