/*
 * Moves a factor between 0 and 1 by the frame time and hands its shaped value to the subclass
 * through OnUpdate. Play, ResetToBeginning and Update all show the property through Sample, which
 * clamps the factor, then applies the method and the curve. The enabled flag is the playing state,
 * so stopping a tween means disabling it.
 */
#include "engine/ui/Tween.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
float Shape(Tween::Method m, float f) {
    constexpr float kPi = 3.14159265358979f;
    switch (m) {
    case Tween::Method::Linear:
        return f;
    case Tween::Method::EaseIn:
        return 1.0f - std::cos(f * kPi * 0.5f);
    case Tween::Method::EaseOut:
        return std::sin(f * kPi * 0.5f);
    case Tween::Method::EaseInOut:
        return 0.5f - 0.5f * std::cos(f * kPi);
    }
    return f;
}
} // namespace

void Tween::Awake() {
    // A Play or ResetToBeginning made before Awake has already chosen the enabled state, so it is
    // left alone.
    if (!playOnStart && !m_PlayRequested) SetEnabled(false);
}

void Tween::Play(bool forward) {
    m_PlayRequested = true;
    m_Direction = forward ? 1 : -1;
    m_DelayLeft = delay;
    SetEnabled(true);
    Sample(m_Factor, false); // shows where it starts from, also through a delay
}

void Tween::ResetToBeginning() {
    m_PlayRequested = true; // an explicit state: Awake must not override it
    m_Factor = 0;
    m_Direction = 1;
    SetEnabled(false);
    Sample(0, false);
}

void Tween::Sample(float f, bool isFinished) {
    f = std::clamp(f, 0.0f, 1.0f);
    float v = Shape(method, f);
    if (curve) v = curve(v);
    OnUpdate(v, isFinished);
}

void Tween::Update() {
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (m_DelayLeft > 0) {
        m_DelayLeft -= dt;
        if (m_DelayLeft > 0) return;
        // The time beyond the delay counts as movement: with 0.01 s left and a frame of 0.03 s,
        // the tween moves 0.02 s.
        dt = -m_DelayLeft;
        m_DelayLeft = 0;
    }
    // A duration of zero or less covers the whole range in one step.
    float step = duration > 0 ? dt / duration : 1.0f;
    m_Factor += step * static_cast<float>(m_Direction);

    if (style == Style::Loop) {
        // Keeps the overshoot: 1.25 becomes 0.25, and in reverse -0.25 becomes 0.75.
        if (m_Factor > 1) m_Factor -= std::floor(m_Factor);
        if (m_Factor < 0) m_Factor -= std::floor(m_Factor);
    } else if (style == Style::PingPong) {
        // Reflects at each end, as often as a long step needs: 1.3 becomes 0.7 moving back, and
        // 2.4 becomes -0.4, then 0.4 moving forward.
        while (m_Factor > 1 || m_Factor < 0) {
            if (m_Factor > 1)
                m_Factor = 2 - m_Factor;
            else
                m_Factor = -m_Factor;
            m_Direction = -m_Direction;
        }
    }
    bool finished =
        style == Style::Once && ((m_Direction > 0 && m_Factor >= 1) || (m_Direction < 0 && m_Factor <= 0));
    if (finished) {
        m_Factor = m_Direction > 0 ? 1.0f : 0.0f;
        Sample(m_Factor, true);
        // Disabled before the handlers run, so a handler that plays the tween again leaves it
        // running.
        SetEnabled(false);
        onFinished.Invoke();
        return;
    }
    Sample(m_Factor, false);
}

} // namespace eng
