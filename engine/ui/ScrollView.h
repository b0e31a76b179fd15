#pragma once
// A window over content larger than itself: the scroll view's object carries a clipping
// panel; dragging moves the object and shifts the panel's clipOffset the other way, so the
// window stays put on the screen while the content slides under it. Movement can be held to
// one axis. With restrictWithinPanel the content cannot be dragged past its ends.

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/ui/HandlerList.h"
#include "engine/ui/Panel.h"

namespace eng {

class ScrollView : public Behaviour {
public:
    enum class Movement { Horizontal, Vertical, Unrestricted };

    Movement movement = Movement::Vertical;
    float scrollWheelFactor = 40; // UI units per wheel step
    bool restrictWithinPanel = true;
    HandlerList onMove; // after every move (recycling lists re-wrap on it)

    Panel* panel();
    // Moves the content by `delta` in the scroll view's local units (not held to the axis).
    void MoveRelative(Vector3 delta);
    // A drag of `delta` local units, held to the movement axis and, when restricted, to the
    // content's extent.
    void Drag(Vector3 delta);
    // A wheel turn (positive: towards the start of the content).
    void Scroll(float steps);
    // Back to where the content was at creation.
    void ResetPosition();

    void Awake() override;

private:
    // How far the content may move from where it is, given its widgets' extent: the range of
    // `delta` along one axis that keeps the window inside the content.
    void Restrict(Vector3& delta);

    Ref<Panel> m_Panel;
    Vector3 m_StartPosition;
    Vector2 m_StartOffset;
    bool m_HaveStart = false;
};

} // namespace eng
