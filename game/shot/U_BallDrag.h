#pragma once
// Ball in hand on a carom table (practice only): with the placement on (the HUD's ball-move
// button) the player drags any ball by its handle in the top view. While dragging, every
// ball's collision sphere is a little larger, so a dragged ball pushes the others away rather
// than sinking into them; half a second after the release they are back to normal.

#include "engine/math/Vector3.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"

namespace eng {
class Rigidbody;
}

class U_BallDrag : public L_SingletonNULL<U_BallDrag> {
public:
    eng::Ref<eng::Component> m_Target; // the held ball's body (a Rigidbody), or none
    eng::Vector3 m_Pos;                // from the touch's world point to the ball's centre
    bool m_FirstIn = false;            // a drag started with this touch
    unsigned m_Mask = ~0u;             // what the touch ray sees: the balls' handles
    float m_LimitX = 13.9f, m_LimitZ = 6.79f;
    float m_Radius = 0;         // the balls' normal collision radius
    float m_RadiusSize = 0.04f; // how much larger they are while dragging

    // Keeps a ball at Pos inside the table, at rest height.
    void UpdatePosition(eng::Rigidbody* Body, eng::Vector3 Pos);
    eng::Rigidbody* target() const;

    void Start() override;
    void Update() override;

private:
    eng::Task ResetRadius();
    void UpdateLimits();
};
