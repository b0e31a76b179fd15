#pragma once
// The headless backend: a manual clock and synthetic input, for tests, tools, bots and the
// server. Nothing here opens a window or a device; frames advance exactly by the steps asked.

#include "engine/core/World.h"

#include <functional>

namespace eng {

class Headless {
public:
    explicit Headless(World& world) : m_World(world) {}

    World& world() { return m_World; }
    // Screen size the UI and the cameras see (pixels).
    void SetScreenSize(int width, int height) {
        m_World.app().screenWidth = width;
        m_World.app().screenHeight = height;
    }

    // One frame of `dt` real seconds.
    void Frame(float dt) { m_World.Step(dt); }
    // `count` frames of `dt` each.
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i)
            m_World.Step(dt);
    }
    // Frames of `dt` until `seconds` of real time have passed (the last one may be shorter).
    void Advance(float seconds, float dt);
    // Frames of `dt` until `done()` holds or `maxSeconds` of real time pass; true if it held.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds, float dt);

    // Synthetic input, seen from the next frame's input step.
    void PressKey(KeyCode key) { m_World.input().FeedKey(key, true); }
    void ReleaseKey(KeyCode key) { m_World.input().FeedKey(key, false); }
    void PointerMove(Vector2 pixels) { m_World.input().FeedPointerPosition(pixels); }
    void PointerDown(Vector2 pixels, int button = 0);
    void PointerUp(Vector2 pixels, int button = 0);
    void Scroll(Vector2 delta) { m_World.input().FeedScroll(delta); }
    void TouchBegin(int finger, Vector2 pixels) {
        m_World.input().FeedTouch(finger, pixels, TouchPhase::Began);
    }
    void TouchMove(int finger, Vector2 pixels) {
        m_World.input().FeedTouch(finger, pixels, TouchPhase::Moved);
    }
    void TouchEnd(int finger, Vector2 pixels) {
        m_World.input().FeedTouch(finger, pixels, TouchPhase::Ended);
    }
    // A press and release over two frames (as a tap is seen by the game).
    void Tap(Vector2 pixels, float dt);

private:
    World& m_World;
};

} // namespace eng
