#include "game/camera/Standard_SmoothLookAt.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

void Standard_SmoothLookAt::Start() {
    if (auto* body = GO()->GetComponent<eng::Rigidbody>())
        body->SetConstraints(body->constraints() | eng::RigidbodyConstraints::FreezeRotation);
}

void Standard_SmoothLookAt::LateUpdate() {
    if (!target) return;
    eng::Vector3 d = target->position() - TR()->position();
    if (d.SqrMagnitude() < 1e-12f) return;
    eng::Quaternion want = eng::Quaternion::LookRotation(d);
    if (smooth)
        TR()->SetRotation(eng::Quaternion::Slerp(TR()->rotation(), want, eng::Time::deltaTime() * damping));
    else
        TR()->SetRotation(want);
}
