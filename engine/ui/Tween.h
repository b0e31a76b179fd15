#pragma once
// A tween animates one property of its object from a start value to an end value over
// `duration` seconds. It runs while the behaviour is enabled: PlayForward runs it towards the
// end, PlayReverse back towards the start, each from wherever it is now (a popup closing
// half-way through its opening animation closes from there). ResetToBeginning puts it at
// the start value at once and stops it.
//
// A play that reaches its end (Once style) stops the tween and runs the finish handlers, once
// per finished play, in either direction. Loop and PingPong never finish. Tweens run on real
// time by default, so menus animate while the game is paused.
//
// A tween does not start by itself when its object becomes active unless playOnStart is set;
// the code that shows a thing plays its tweens.

#include "engine/core/Behaviour.h"
#include "engine/ui/HandlerList.h"

#include <functional>

namespace eng {

class Tween : public Behaviour {
public:
    enum class Style { Once, Loop, PingPong };
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut };

    Style style = Style::Once;
    Method method = Method::Linear;
    std::function<float(float)> curve; // optional shape over the method, 0..1 -> 0..1
    float duration = 1;                // seconds
    float delay = 0;                   // seconds before a play moves
    bool ignoreTimeScale = true;
    bool playOnStart = false;
    int tweenGroup = 0;
    HandlerList onFinished;

    // 0 at the start value, 1 at the end value.
    float factor() const { return m_Factor; }
    // +1 playing towards the end, -1 towards the start.
    int direction() const { return m_Direction; }
    bool isPlaying() const { return enabled(); }

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    // Plays the other way from where it is.
    void Toggle() { Play(m_Direction < 0); }
    void ResetToBeginning();
    // Shows the property at a factor without playing (isFinished: the sample ends a play).
    void Sample(float factor, bool isFinished);

    void Awake() override;
    void Update() override;

protected:
    // Applies the property at `value` (the factor shaped by the method and curve).
    virtual void OnUpdate(float value, bool isFinished) = 0;

private:
    float m_Factor = 0;
    int m_Direction = 1;
    float m_DelayLeft = 0;
    bool m_PlayRequested = false;
};

} // namespace eng
