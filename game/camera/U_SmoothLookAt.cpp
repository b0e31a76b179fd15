#include "game/camera/U_SmoothLookAt.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"

#include <cmath>

namespace {

bool BallsStopped() {
    T_BallPosition* rack = Existing<T_BallPosition>();
    return !rack || rack->IsBallStoped();
}

eng::Quaternion LookRotationTo(const eng::Transform& from, eng::Vector3 target) {
    eng::Vector3 d = target - from.position();
    if (d.SqrMagnitude() < 1e-12f) return from.rotation();
    return eng::Quaternion::LookRotation(d);
}

float AngleBetween(eng::Quaternion a, eng::Quaternion b) {
    float dot = std::fabs(eng::Quaternion::Dot(a, b));
    if (dot > 1) dot = 1;
    return 2 * std::acos(dot) * 57.29578f;
}

} // namespace

void U_SmoothLookAt::Start() {
    if (auto* body = GO()->GetComponent<eng::Rigidbody>())
        body->SetConstraints(body->constraints() | eng::RigidbodyConstraints::FreezeRotation);
}

void U_SmoothLookAt::SetTarget(eng::Transform* T) {
    m_Target = T;
    if (!BallsStopped()) {
        float pitch = TR()->localEulerAngles().x;
        m_Damping *= pitch / m_DampingFactor;
    }
    Step();
}

void U_SmoothLookAt::Step() {
    if (!m_Target) return;
    eng::Quaternion want = LookRotationTo(*TR(), m_Target->position());
    if (m_Smooth) {
        TR()->SetRotation(eng::Quaternion::Slerp(TR()->rotation(), want, eng::Time::deltaTime() * m_Damping));
        U_State* state = U_State::S();
        bool rest = (state && state->m_CanShot) || BallsStopped();
        if (rest && m_AutoSmoothDisable && AngleBetween(TR()->rotation(), want) < 0.0001f) {
            m_Smooth = false;
            TR()->SetRotation(want);
        }
    } else {
        bool cueShown = Existing<U_Cue>() && U_Cue::S()->m_ShowCue;
        if (cueShown || TableControls::Get().IsDummyCueShown()) TR()->SetRotation(want);
    }
    if (m_ForceLookAt) TR()->SetRotation(want);
}
