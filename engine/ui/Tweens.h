#pragma once
// The property tweens: local position, local scale, a widget's alpha (or a panel's, on a
// panel object) and a widget's colour.

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Tween.h"

namespace eng {

class TweenPosition : public Tween {
public:
    Vector3 from, to;
    // Sets the start (or end) to where the object is now.
    void SetStartToCurrentValue();
    void SetEndToCurrentValue();

protected:
    void OnUpdate(float value, bool isFinished) override;
};

class TweenScale : public Tween {
public:
    Vector3 from = Vector3::one(), to = Vector3::one();

protected:
    void OnUpdate(float value, bool isFinished) override;
};

class TweenAlpha : public Tween {
public:
    float from = 1, to = 1;

protected:
    void OnUpdate(float value, bool isFinished) override;
};

class TweenColor : public Tween {
public:
    Color from = Color::white(), to = Color::white();

protected:
    void OnUpdate(float value, bool isFinished) override;
};

} // namespace eng
