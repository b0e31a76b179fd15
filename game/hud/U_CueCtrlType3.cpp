#include "game/hud/U_CueCtrlType3.h"

#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "game/camera/U_CameraSelector.h"
#include "game/camera/U_RealviewCamera.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/shot/TableTouch.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/state/U_State.h"
#include "game/util/DS_Tools.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool RealView() {
    U_CameraSelector* cam = U_CameraSelector::S();
    return cam && cam->m_View == U_CameraSelector::VIEW::REAL;
}

constexpr bool kPhone = eng::AppSettings::platform() == eng::RuntimePlatform::Android ||
                        eng::AppSettings::platform() == eng::RuntimePlatform::IPhonePlayer;

} // namespace

void U_CueCtrlType3::Awake() {
    L_Singleton<U_CueCtrlType3>::Awake();
    OnMessage("SetAngle", [this](const eng::MessageArg& a) {
        if (const float* f = std::get_if<float>(&a)) SetAngle(*f);
    });
    OnMessage("LookAtNearBall", [this](const eng::MessageArg&) { LookAtNearBall(); });
}

bool U_CueCtrlType3::Active() const {
    if (!RealView()) return false;
    U_RealviewCamera* real = U_RealviewCamera::S();
    return !(real && real->m_Tweener && real->m_Tweener->isPlaying());
}

float U_CueCtrlType3::DragAngle(float pixels, float extent) const {
    if (extent <= 0) return 0;
    float u = pixels / extent;
    float angle = u * m_Curve(std::fabs(u) * m_CurveTimeScale) * m_Power;
    U_State* state = U_State::S();
    if (state && state->m_FineTune) angle *= m_FineTune;
    return angle;
}

float U_CueCtrlType3::LowerPitch() const {
    return m_MinAngle + (m_MinAngle + 5) * (m_Distance / m_MinAngle);
}

float U_CueCtrlType3::UpperPitch() const {
    return m_MaxAngle + (72 - m_MaxAngle) * (-1 - m_Distance / m_MinAngle);
}

void U_CueCtrlType3::SetAngle(float Angle) {
    if (!RealView()) return;
    m_Target.y = Angle;
    TR()->SetLocalEulerAngles({0, Angle, 0});
}

void U_CueCtrlType3::LookAtNearBall() {
    if (!RealView()) return;
    std::optional<float> yaw = U_CueCtrlType2::NearBallYaw();
    if (!yaw) return;
    TR()->SetLocalEulerAngles({0, m_Target.y, 0});
    m_Target.y = *yaw;
    m_Target.x = 24;
    if (m_CameraPivotX) m_CameraPivotX->SetLocalEulerAngles({24, 0, 0});
}

void U_CueCtrlType3::Update() {
    if (!RealView()) {
        // Outside its view it keeps to the cue's heading, so the real view opens where the cue
        // points (the first view of a carom table comes without a "SetAngle").
        m_Target.y = TR()->localEulerAngles().y;
        m_Drag = false;
        return;
    }
    if (!Active()) {
        m_Drag = false;
        return;
    }
    // Zoom: the wheel a step at a time, or a pinch.
    float wheel = eng::Input::mouseScrollDelta().y;
    if (wheel > 0) m_Distance -= 1;
    if (wheel < 0) m_Distance += 1;
    if (eng::Input::touchCount() >= 2) {
        float spacing = (eng::Input::GetTouch(0).position - eng::Input::GetTouch(1).position).Magnitude();
        if (!m_Pinch) {
            m_Pinch = true;
            m_PinchStartDist = m_Distance;
            m_PinchStartSpacing = spacing;
        }
        m_Distance = m_PinchStartDist - (spacing - m_PinchStartSpacing) * m_ZoomFactor;
        m_Drag = false; // a second finger ends the drag
    } else {
        m_Pinch = false;
    }
    m_Distance = std::clamp(m_Distance, m_MinDist, m_MaxDist);

    U_State* state = U_State::S();
    U_RealviewCamera* real = U_RealviewCamera::S();
    bool mayDrag = state && (state->m_CanShot || (!state->m_MyTurn && !(real && real->IsPlaying())));
    if (mayDrag && eng::Input::touchCount() <= 1) {
        if (eng::Input::GetMouseButtonDown(2) && DS_Tools::IsGameZone())
            m_Target.y = DS_Tools::GetMouseRotation(TR()->localEulerAngles().y);
        eng::Vector3 p3 = table_touch::ScreenPoint();
        eng::Vector2 p{p3.x, p3.y};
        if (table_touch::Began() && DS_Tools::IsGameZone()) {
            m_Drag = true;
            m_FirstX = m_FirstY = true;
            m_Last = p;
        }
        if (m_Drag && table_touch::Held()) {
            float dx = p.x - m_Last.x, dy = p.y - m_Last.y;
            m_Last = p;
            if (dx != 0 && m_FirstX) {
                dx *= 0.1f;
                m_FirstX = false;
            }
            if (dy != 0 && m_FirstY) {
                dy *= 0.1f;
                m_FirstY = false;
            }
            float yaw = DragAngle(dx, static_cast<float>(eng::Screen::width()));
            float pitch = DragAngle(dy, static_cast<float>(eng::Screen::height()));
            m_Target.y += kPhone ? yaw : -yaw;
            m_Target.x -= pitch;
        } else if (m_Drag) {
            m_Drag = false;
        }
    }
    float lower = LowerPitch(), upper = UpperPitch();
    if (m_Target.x < lower) m_Target.x = lower;
    if (m_Target.x > upper) m_Target.x = upper;

    if (m_DummyEye) m_DummyEye->SetLocalPosition({0, 0, -m_Distance});
    if (U_CameraSelector* selector = U_CameraSelector::S()) selector->m_AngleY = m_Target.y;
    float dt = eng::Time::deltaTime();
    float yaw = TR()->localEulerAngles().y;
    float eased = U_CueCtrlType2::EaseYaw(yaw, m_Target.y, dt, m_Speed);
    if (eased - yaw > 1e-4f || eased - yaw < -1e-4f) TR()->SetLocalEulerAngles({0, eased, 0});
    if (m_CameraPivotX) {
        float pitch = m_CameraPivotX->localEulerAngles().x;
        m_CameraPivotX->SetLocalEulerAngles({U_CueCtrlType2::EaseYaw(pitch, m_Target.x, dt, m_Speed), 0, 0});
    }
}

void U_CueCtrlType3::LateUpdate() {
    if (!RealView()) return;
    if (U_BallHitPoint* guide = U_BallHitPoint::S()) guide->UpdateHit(0);
}
