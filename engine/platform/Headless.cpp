/*
 * Steps a World by hand on simulated time and feeds it synthetic pointer and touch input, which
 * takes effect in a following Step.
 */
#include "engine/platform/Headless.h"

#include <algorithm>

namespace eng {

void Headless::Advance(float seconds, float dt) {
    double left = seconds;
    while (left > 1e-9) {
        // The last step takes the remainder: 1 s at dt 0.4 runs 0.4, 0.4 and 0.2.
        float step = static_cast<float>(std::min<double>(dt, left));
        m_World.Step(step);
        left -= step;
    }
}

bool Headless::RunUntil(const std::function<bool()>& done, float maxSeconds, float dt) {
    double spent = 0;
    while (!done()) {
        // Tested after done(), so a condition met by the final step still counts as success.
        if (spent >= maxSeconds) return false;
        m_World.Step(dt);
        spent += dt;
    }
    return true;
}

void Headless::PointerDown(Vector2 pixels, int button) {
    m_World.input().FeedPointerPosition(pixels);
    m_World.input().FeedPointerButton(button, true);
}

void Headless::PointerUp(Vector2 pixels, int button) {
    m_World.input().FeedPointerPosition(pixels);
    m_World.input().FeedPointerButton(button, false);
}

void Headless::Tap(Vector2 pixels, float dt) {
    PointerDown(pixels);
    TouchBegin(0, pixels);
    // This step puts press and release in separate frames.
    m_World.Step(dt);
    PointerUp(pixels);
    TouchEnd(0, pixels);
    m_World.Step(dt);
}

} // namespace eng
