/*
 * Turns raw input events into a steady per-frame state. The Feed calls only queue events; Sample
 * clears last frame's edges and scroll, then replays the queue in arrival order, so queries
 * between two samples agree unless Reset intervenes. Reset moves whatever is held into hidden
 * sets, which Sample consults to swallow the rest of those gestures. The static Input calls
 * forward to the current world's InputState.
 */
#include "engine/core/Input.h"

#include "engine/core/World.h"

#include <algorithm>

namespace eng {

void InputState::FeedKey(KeyCode key, bool down) {
    m_Pending.push_back({Event::Key, down, static_cast<uint16_t>(key), 0, TouchPhase::Began, {}});
}

void InputState::FeedPointerButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    // Buttons share the key table: button 2 becomes 323 + 2 = 325, which is Mouse2.
    FeedKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button), down);
}

void InputState::FeedPointerPosition(Vector2 pixels) {
    m_Pending.push_back({Event::Position, false, 0, 0, TouchPhase::Began, pixels});
}

void InputState::FeedScroll(Vector2 delta) {
    m_Pending.push_back({Event::Scroll, false, 0, 0, TouchPhase::Began, delta});
}

void InputState::FeedTouch(int fingerId, Vector2 pixels, TouchPhase phase) {
    m_Pending.push_back({Event::TouchEv, false, 0, fingerId, phase, pixels});
}

void InputState::Sample() {
    // Edges and scroll last for one sample, while m_Held carries over because a held key sends no
    // event each frame.
    m_Down.fill(false);
    m_Up.fill(false);
    m_Scroll = {};
    // Touches that ended last frame are gone; the others are stationary until moved.
    std::erase_if(m_Touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : m_Touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (const Event& e : m_Pending) {
        switch (e.kind) {
        case Event::Key: {
            // Codes of 512 and above fall into slot 0, just as Index() maps them for the queries.
            size_t i = e.code < kKeys ? e.code : 0;
            if (m_Hidden[i]) {
                if (!e.down) m_Hidden[i] = false; // the hidden press ends unseen
                break;
            }
            // An edge needs a change of m_Held, so a repeated down event is not a new press. A
            // press and release in one batch set both m_Down and m_Up and leave the key not held.
            if (e.down && !m_Held[i]) m_Down[i] = true;
            if (!e.down && m_Held[i]) m_Up[i] = true;
            m_Held[i] = e.down;
            break;
        }
        case Event::Position:
            m_Pointer = e.value;
            break;
        case Event::Scroll:
            // Several scroll events in one frame add up.
            m_Scroll += e.value;
            break;
        case Event::TouchEv: {
            if (auto h = std::find(m_HiddenFingers.begin(), m_HiddenFingers.end(), e.finger);
                h != m_HiddenFingers.end()) {
                // A hidden touch ends unseen. A new touch of the same finger (its end was lost)
                // is an ordinary one.
                bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
                if (ends || e.phase == TouchPhase::Began) m_HiddenFingers.erase(h);
                if (e.phase != TouchPhase::Began) break;
            }
            auto it = std::find_if(m_Touches.begin(), m_Touches.end(),
                                   [&](const Touch& t) { return t.fingerId == e.finger; });
            // A finger first seen through a move still starts as Began; an end for an unlisted
            // finger is dropped.
            if (it == m_Touches.end()) {
                if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) break;
                m_Touches.push_back({e.finger, e.value, {}, TouchPhase::Began});
            } else {
                // Deltas add up over the batch: from x = 10, moves to 15 and then 18 leave a delta
                // of 8 and a position of 18.
                it->deltaPosition += e.value - it->position;
                it->position = e.value;
                // Began survives later moves in the same batch, so game code gets to see the start
                // of the touch. An end overrides it, so a touch that begins and ends within one
                // batch reads as Ended.
                if (it->phase != TouchPhase::Began)
                    it->phase = e.phase == TouchPhase::Began ? TouchPhase::Moved : e.phase;
                if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) it->phase = e.phase;
            }
            break;
        }
        }
    }
    m_Pending.clear();
}

void InputState::Reset() {
    // Hidden flags must be taken from m_Held before it is cleared. They are only added here, so a
    // key hidden by an earlier reset stays hidden until its release. Queued events are kept and
    // meet the new flags at the next Sample.
    for (size_t i = 0; i < kKeys; ++i)
        if (m_Held[i]) m_Hidden[i] = true;
    m_Held.fill(false);
    m_Down.fill(false);
    m_Up.fill(false);
    m_Scroll = {};
    for (const Touch& t : m_Touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            m_HiddenFingers.push_back(t.fingerId);
    m_Touches.clear();
}

bool InputState::anyKey() const {
    return std::any_of(m_Held.begin(), m_Held.end(), [](bool b) { return b; });
}
bool InputState::anyKeyDown() const {
    return std::any_of(m_Down.begin(), m_Down.end(), [](bool b) { return b; });
}

InputState& Input::State() {
    return World::Current().input();
}
bool Input::GetKey(KeyCode k) {
    return State().GetKey(k);
}
bool Input::GetKeyDown(KeyCode k) {
    return State().GetKeyDown(k);
}
bool Input::GetKeyUp(KeyCode k) {
    return State().GetKeyUp(k);
}
static KeyCode MouseKey(int b) {
    // Queries clamp the button, so 5 reads as button 2 and -1 as button 0, whereas
    // FeedPointerButton drops such numbers.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + std::clamp(b, 0, 2));
}
bool Input::GetMouseButton(int b) {
    return State().GetKey(MouseKey(b));
}
bool Input::GetMouseButtonDown(int b) {
    return State().GetKeyDown(MouseKey(b));
}
bool Input::GetMouseButtonUp(int b) {
    return State().GetKeyUp(MouseKey(b));
}
bool Input::anyKey() {
    return State().anyKey();
}
bool Input::anyKeyDown() {
    return State().anyKeyDown();
}
Vector3 Input::mousePosition() {
    return State().mousePosition();
}
Vector2 Input::mouseScrollDelta() {
    return State().mouseScrollDelta();
}
int Input::touchCount() {
    return State().touchCount();
}
Touch Input::GetTouch(int index) {
    return State().GetTouch(index);
}
void Input::ResetInputAxes() {
    State().Reset();
}

} // namespace eng
