#include "engine/platform/SdlWindow.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <cstdlib>

namespace eng {

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

namespace {

KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    default:
        return KeyCode::None;
    }
}

int MapButton(uint8_t b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

bool SdlWindow::HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const Options& o, std::string& error) {
    // Touches are fed as touches; SDL's mouse events made from them keep the pointer in step.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // The GL library stays loaded (and the video subsystem up) until the process ends: a
    // second window (a test, a new table) finds it ready, and what the driver keeps for the
    // process stays attributable to it.
    static bool glLoaded = false;
    if (!glLoaded) glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    std::unique_ptr<SdlWindow> w(new SdlWindow);
    w->m = std::make_unique<Impl>();
    w->m->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                    o.height, flags);
    if (!w->m->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->m->context = SDL_GL_CreateContext(w->m->window);
    if (!w->m->context) {
        error = std::string("cannot make an OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(w->m->window);
        w->m->window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->m->window, w->m->context);
    // Adaptive vsync where the driver has it, plain vsync otherwise; none when asked.
    if (o.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    SDL_GL_GetDrawableSize(w->m->window, &w->m_Width, &w->m_Height);
    return w;
}

SdlWindow::~SdlWindow() {
    if (!m) return;
    if (m->context) SDL_GL_DeleteContext(m->context);
    if (m->window) SDL_DestroyWindow(m->window);
}

std::string SdlWindow::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

Rect SdlWindow::safeArea() const {
    return {0, 0, static_cast<float>(m_Width), static_cast<float>(m_Height)};
}

void SdlWindow::RestoreContext() {
    // The platform may leave another context current, or none, after the background; a
    // context that cannot be made current again is gone: a new one, and the renderer told.
    if (SDL_GL_GetCurrentContext() == m->context) return;
    if (SDL_GL_MakeCurrent(m->window, m->context) == 0) return;
    SDL_GL_DeleteContext(m->context);
    m->context = SDL_GL_CreateContext(m->window);
    if (m->context) SDL_GL_MakeCurrent(m->window, m->context);
    m_ContextLost = true;
}

bool SdlWindow::TakeContextLost() {
    const bool lost = m_ContextLost;
    m_ContextLost = false;
    return lost;
}

void SdlWindow::UpdateSize(World& world) {
    SDL_GL_GetDrawableSize(m->window, &m_Width, &m_Height);
    world.app().screenWidth = m_Width;
    world.app().screenHeight = m_Height;
}

void SdlWindow::SwapBuffers() {
    SDL_GL_SwapWindow(m->window);
}

bool SdlWindow::PumpEvents(World& world) {
    InputState& in = world.input();
    UpdateSize(world);
    // Window coordinates to drawable pixels, origin at the bottom left.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(m->window, &ww, &wh);
    const float sx = static_cast<float>(m_Width) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(m_Height) / static_cast<float>(wh > 0 ? wh : 1);
    const auto pixel = [&](float x, float y) {
        return Vector2{x * sx, static_cast<float>(m_Height) - y * sy};
    };
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None)
                in.FeedKey(k, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            in.FeedPointerPosition(pixel(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (int b = MapButton(e.button.button); b >= 0) {
                in.FeedPointerPosition(pixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                in.FeedPointerButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_MOUSEWHEEL: {
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            in.FeedScroll({static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vector2 p{e.tfinger.x * static_cast<float>(m_Width),
                            (1 - e.tfinger.y) * static_cast<float>(m_Height)};
            const int finger = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            in.FeedTouch(finger, p, phase);
            // The first finger is the pointer too, as on a phone.
            if (SDL_GetNumTouchFingers(e.tfinger.touchId) <= 1 || phase == TouchPhase::Ended) {
                in.FeedPointerPosition(p);
                if (phase != TouchPhase::Moved) in.FeedPointerButton(0, phase == TouchPhase::Began);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED:
                m_Paused = true;
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_EXPOSED:
                m_Paused = false;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateSize(world);
                break;
            default:
                break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            m_Paused = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            m_Paused = false;
            RestoreContext();
            break;
        case SDL_RENDER_DEVICE_RESET:
            m_ContextLost = true;
            break;
        default:
            break;
        }
    }
    return open && !world.quitRequested();
}

} // namespace eng
