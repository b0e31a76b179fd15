#pragma once
// A value from 0 to 1 set by dragging along the slider's box (left to right, or bottom to
// top). The foreground shows the value (a filled sprite's fill, or the widget's length) and
// the thumb sits at it. With steps, the value snaps to numberOfSteps evenly spaced values.

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/ui/HandlerList.h"
#include "engine/ui/Widget.h"

namespace eng {

class Camera;

class Slider : public Behaviour {
public:
    enum class Direction { LeftToRight, BottomToTop };

    Direction direction = Direction::LeftToRight;
    int numberOfSteps = 0; // 0 or 1: continuous
    Ref<Widget> foreground;
    Ref<Transform> thumb;
    HandlerList onChange;

    float value() const { return m_Value; }
    // Sets (and snaps) the value; the change handlers run when it changes.
    void SetValue(float value);
    // The value under a screen point, seen through `camera`, along the slider's box.
    void SetValueFromScreen(Vector2 pixels, const Camera& camera);

    void Awake() override;

private:
    void ShowValue();
    float m_Value = 1;
    int m_FullLength = -1; // the foreground's length at full value (sized widgets)
};

} // namespace eng
