#include "game/hud/U_CueCtrlType2.h"
#include "game/state/Existing.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/math/DMath.h"
#include "game/camera/U_CameraSelector.h"
#include "game/shot/TableTouch.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Tools.h"

#include <limits>

namespace {

bool TopView() {
    U_CameraSelector* cam = U_CameraSelector::S();
    return !cam || cam->IsTopView();
}

float Wrap360(float a) {
    while (a < 0)
        a += 360;
    while (a >= 360)
        a -= 360;
    return a;
}

} // namespace

// Turns the shorter way round: from 350 to 10 the difference of -340 becomes 20, so dt 0.1 at
// speed 5 gives 360, which is not wrapped back. Limiting the factor to 1 keeps a long frame from
// overshooting the target.
float U_CueCtrlType2::EaseYaw(float current, float target, float dt, float speed) {
    float diff = target - current;
    while (diff < 0)
        diff += 360;
    while (diff >= 360)
        diff -= 360;
    if (diff > 180) diff -= 360;
    float k = dt * speed;
    if (k < 0) k = 0;
    if (k > 1) k = 1;
    return current + diff * k;
}

void U_CueCtrlType2::Awake() {
    L_Singleton<U_CueCtrlType2>::Awake();
    OnMessage("SetAngle", [this](const eng::MessageArg& a) {
        // A message carrying anything but a float is ignored.
        if (const float* f = std::get_if<float>(&a)) SetAngle(*f);
    });
    OnMessage("CueAngle", [this](const eng::MessageArg& a) {
        if (const float* f = std::get_if<float>(&a)) CueAngle(*f);
    });
    OnMessage("LookAtNearBall", [this](const eng::MessageArg&) { LookAtNearBall(); });
}

float U_CueCtrlType2::Yaw() const {
    return transform()->localEulerAngles().y;
}

void U_CueCtrlType2::SetYaw(float yaw) {
    TR()->SetLocalEulerAngles({0, yaw, 0});
}

void U_CueCtrlType2::SetAngle(float Angle) {
    if (!TopView()) return;
    m_TargetY = Angle;
    SetYaw(Angle);
    if (U_BallHitPoint* guide = U_BallHitPoint::S()) guide->UpdateHit(0);
}

void U_CueCtrlType2::CueAngle(float Angle) {
    if (!TopView()) return;
    m_TargetY = Angle;
}

std::optional<float> U_CueCtrlType2::NearBallYaw() {
    if (!Existing<T_BallPosition>() || !Existing<U_Cue>()) return std::nullopt;
    U_Cue* cue = U_Cue::S();
    if (!cue->m_Target) return std::nullopt;
    eng::Vector3 target = cue->m_Target->transform()->position();
    eng::Vector3 chosen{};
    float best = std::numeric_limits<float>::max();
    for (U_Ball* b : T_BallPosition::S()->m_Balls) {
        if (!b || !b->IsActive() || b == cue->m_Target.Get()) continue;
        if (T_BallPosition::IsBall8() && !U_Ball8::S()->IsMyGroupBall(b->m_BallNumber)) continue;
        if (T_BallPosition::IsBall4() && !T_BallPosition::IsRedBall(b)) continue;
        eng::Vector3 p = b->transform()->position();
        float d = (p - target).SqrMagnitude();
        if (d < best) {
            best = d;
            chosen = p;
        }
    }
    return eng::dmath::Atan2Deg(target.x - chosen.x, target.z - chosen.z) + 180;
}

void U_CueCtrlType2::LookAtNearBall() {
    std::optional<float> yaw = NearBallYaw();
    if (!yaw) return;
    SetYaw(m_TargetY);
    m_TargetY = *yaw;
}

void U_CueCtrlType2::Update() {
    if (!m_Enabled || !TopView()) return;
    U_State* state = U_State::S();
    U_CameraSelector* selector = U_CameraSelector::S();
    if (state && state->m_CanShot) {
        bool overTable = DS_Tools::IsGameZone();
        if (eng::Input::GetMouseButtonDown(2) && overTable) m_TargetY = DS_Tools::GetMouseRotation(Yaw());
        // A drag must begin over the table but may continue outside it, since later frames check
        // only that the touch is held.
        if (table_touch::Began() && overTable) m_Drag = true;
        bool ballInHand = Existing<U_Ball8>() && U_Ball8::S()->m_BallMove_Ball8;
        eng::Camera* camera = selector ? selector->GetCurrentCamera() : nullptr;
        if (m_Drag && table_touch::Held() && !ballInHand && camera) {
            eng::Vector3 point = table_touch::WorldPoint(*camera, camera->transform()->position().y);
            eng::Vector3 cue = transform()->position();
            // Wrapping before subtracting keeps the target from -180 up to, but not including,
            // 180. For a cue at the origin and a touch at x 5, -90 wraps to 270 and yields 90,
            // towards the touch.
            m_TargetY = Wrap360(eng::dmath::Atan2Deg(cue.x - point.x, cue.z - point.z)) - 180;
        }
        if (m_Drag && !table_touch::Held()) m_Drag = false;
    }
    // The selector receives the target rather than the eased yaw, so a view change in mid-turn
    // keeps the intended heading.
    if (selector) selector->m_AngleY = m_TargetY;
    // Rewriting an unchanged yaw would let the rotation's round trip drift it by a hair each
    // frame (and make the aiming guide cast again): turn only by a visible amount.
    float yaw = Yaw();
    float eased = EaseYaw(yaw, m_TargetY, eng::Time::deltaTime(), m_Speed);
    float moved = eased - yaw;
    if (moved > 1e-4f || moved < -1e-4f) SetYaw(eased);
    if (U_BallHitPoint* guide = U_BallHitPoint::S()) guide->UpdateHit(0);
}
