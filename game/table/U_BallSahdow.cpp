#include "game/table/U_BallSahdow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace eng;

namespace {

const Quaternion& Flat() {
    static const Quaternion flat = Quaternion::Euler(90, 0, 0);
    return flat;
}

} // namespace

void U_BallSahdow::LateUpdate() {
    Transform* t = TR();
    if (!m_Looked) {
        m_Looked = true;
        if (GameObject* parent = GO()->parent()) m_BallBody = parent->GetComponent<Rigidbody>();
    }
    // Under a level ball whose body gives its world pose (and which is not rescaled): the
    // shadow's local pose follows from it without walking up the hierarchy.
    const Rigidbody* body = m_BallBody.Get();
    if (body && body->rotation() == Quaternion::identity() && t->parent()->localScale() == Vector3::one()) {
        const Vector3 local{0, m_Y - body->position().y, 0};
        if (t->localPosition() != local) t->SetLocalPosition(local);
        if (t->localRotation() != Flat()) t->SetLocalRotation(Flat());
        return;
    }
    if (t->localPosition() != Vector3::zero()) t->SetLocalPosition(Vector3::zero());
    Vector3 p = t->position();
    if (p.y != m_Y) {
        p.y = m_Y;
        t->SetPosition(p);
    }
    if (t->rotation() != Flat()) t->SetRotation(Flat());
}
