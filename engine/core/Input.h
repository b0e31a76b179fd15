#pragma once
// Input of the current world, sampled once per frame (after the physics steps, before the
// per-frame calls). A platform backend feeds raw events into InputState between frames;
// game code reads the static Input queries. The phone's back key arrives as KeyCode::Escape.

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace eng {

enum class KeyCode : uint16_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27, // also the phone's back key
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift,
    RightControl,
    LeftControl,
    RightAlt,
    LeftAlt,
    Mouse0 = 323,
    Mouse1,
    Mouse2,
    Count = 512
};

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;      // pixels, origin at the bottom left
    Vector2 deltaPosition; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// The per-world input state. Raw events (from SDL or the headless backend) go in through the
// Feed* calls at any time; Sample() at the frame's input step turns them into this frame's
// state: what is held, what went down or up this frame, the touches and the scroll.
class InputState {
public:
    void FeedKey(KeyCode key, bool down);
    void FeedPointerButton(int button, bool down); // 0 = primary (also a touch's press)
    void FeedPointerPosition(Vector2 pixels);
    void FeedScroll(Vector2 delta);
    void FeedTouch(int fingerId, Vector2 pixels, TouchPhase phase);

    void Sample();
    // The engine's "reset input", used when a popup opens on a press: this frame's edges and
    // scroll are cleared, and every key, button and touch held now is hidden for the rest of
    // its gesture (it reads as up, its repeats, moves and release are not reported). Presses
    // that begin after the reset are seen as usual.
    void Reset();

    bool GetKey(KeyCode k) const { return Held(k); }
    bool GetKeyDown(KeyCode k) const { return m_Down[Index(k)]; }
    bool GetKeyUp(KeyCode k) const { return m_Up[Index(k)]; }
    bool anyKey() const;
    bool anyKeyDown() const;
    Vector3 mousePosition() const { return {m_Pointer.x, m_Pointer.y, 0}; }
    Vector2 mouseScrollDelta() const { return m_Scroll; }
    int touchCount() const { return static_cast<int>(m_Touches.size()); }
    const Touch& GetTouch(int i) const { return m_Touches.at(static_cast<size_t>(i)); }

private:
    struct Event {
        enum Kind : uint8_t { Key, Position, Scroll, TouchEv } kind;
        bool down = false;
        uint16_t code = 0;
        int finger = 0;
        TouchPhase phase = TouchPhase::Began;
        Vector2 value;
    };
    static size_t Index(KeyCode k) { return static_cast<size_t>(k) < kKeys ? static_cast<size_t>(k) : 0; }
    bool Held(KeyCode k) const { return m_Held[Index(k)]; }

    static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
    std::array<bool, kKeys> m_Held{}, m_Down{}, m_Up{};
    std::array<bool, kKeys> m_Hidden{}; // held at a reset, until released
    Vector2 m_Pointer, m_Scroll;
    std::vector<Touch> m_Touches;
    std::vector<int> m_HiddenFingers; // touching at a reset, until lifted
    std::vector<Event> m_Pending;
};

class Input {
public:
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool anyKey();
    static bool anyKeyDown();
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static int touchCount();
    static Touch GetTouch(int index);
    static void ResetInputAxes();
    static InputState& State(); // of the current world
};

} // namespace eng
