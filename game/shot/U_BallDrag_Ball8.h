#pragma once
// Ball in hand on the eight-ball table, after a foul: the player whose turn it is drags the cue
// ball in the top view (before the break only behind the head string). Releasing it while it
// overlaps another ball puts it back where it last overlapped none; tapping the table elsewhere
// aims at that point and ends the placement, unless the cue ball overlaps a ball. The position
// goes to the opponent while dragging and at the end; on the opponent's device the cue ball
// glides to each received position.

#include "engine/math/Vector3.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"

namespace eng {
class Rigidbody;
}

class U_BallDrag_Ball8 : public L_SingletonNULL<U_BallDrag_Ball8> {
public:
    eng::Ref<eng::Component> m_Target; // the held cue ball's body (a Rigidbody), or none
    eng::Vector3 m_Pos;
    bool m_FirstIn = false;
    unsigned m_Mask = ~0u;
    float m_LimitX = 13.9f, m_LimitZ = 6.79f;
    float m_Radius = 0;
    float m_RadiusSize = 0.04f;
    eng::Vector3 m_SafePos;     // the last dragged position overlapping no ball
    bool m_Collide = false;     // the cue ball overlaps a ball where it is dragged now
    float m_SendTime = 0.1f;    // seconds between position messages while dragging
    float m_Time = 0;           // game time of the next allowed message
    eng::Vector3 m_SendLastPos; // the last position sent
    eng::Vector3 m_NetPos;      // the cue ball position last received from the opponent

    void UpdatePosition(eng::Rigidbody* Body, eng::Vector3 Pos);
    // The opponent's placement is over (they aim, or their stroke has come): the cue ball goes,
    // body and all, to the position they sent last, not wherever its glide there has got to,
    // and the ball in hand ends on this device.
    void EndOpponentPlacement();
    bool IsCollide() const;
    eng::Rigidbody* target() const;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    eng::Task ResetRadius();
    void UpdateLimits();
};
