#pragma once
// A floating text over a table point ("HIT", "2 CUSHION", a point's name): it follows the point
// on the screen as the camera moves and removes itself at the end of its animation (or after
// m_Life seconds when it has none).

#include "engine/math/Vector3.h"
#include "game/base/L_Behaviour.h"

class U_EffectMsg : public L_Behaviour {
public:
    eng::Vector3 m_Pos;  // the world point it follows
    float m_Life = 1.5f; // seconds

    void UpdatePosition(eng::Vector3 Pos);
    void Finished();

    void Start() override;
    void LateUpdate() override { Reanchor(); }

private:
    void Reanchor();
};

// A one-shot effect that removes itself when its animation reports the end.
class U_EffectGold : public L_Behaviour {
public:
    void Finished();
};
