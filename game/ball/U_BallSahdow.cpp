/*
 * Recentres the shadow on its parent, then sets world height and a flat rotation, in that order
 * because recentring changes the height.
 */
#include "game/ball/U_BallSahdow.h"

#include "engine/core/Transform.h"

using namespace eng;

void U_BallSahdow::LateUpdate() {
    Transform* t = TR();
    if (t->localPosition() != Vector3::zero()) t->SetLocalPosition(Vector3::zero());
    Vector3 p = t->position();
    if (p.y != m_Y) {
        p.y = m_Y;
        t->SetPosition(p);
    }
    const Quaternion flat = Quaternion::Euler(90, 0, 0);
    if (t->rotation() != flat) t->SetRotation(flat);
}
