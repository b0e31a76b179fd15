#include "game/hud/U_CueCtrlType1.h"

#include "engine/core/Time.h"
#include "game/camera/U_CameraSelector.h"
#include "game/hud/U_CueCtrlType2.h"
#include "game/shot/TableTouch.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/state/U_State.h"
#include "game/util/DS_Tools.h"

namespace {

bool TopView() {
    U_CameraSelector* cam = U_CameraSelector::S();
    return !cam || cam->IsTopView();
}

} // namespace

void U_CueCtrlType1::Awake() {
    L_Singleton<U_CueCtrlType1>::Awake();
    OnMessage("SetAngle", [this](const eng::MessageArg& a) {
        if (const float* f = std::get_if<float>(&a)) SetAngle(*f);
    });
    OnMessage("CueAngle", [this](const eng::MessageArg& a) {
        if (const float* f = std::get_if<float>(&a)) CueAngle(*f);
    });
}

void U_CueCtrlType1::SetAngle(float Angle) {
    if (!TopView()) return;
    m_TargetY = Angle;
    TR()->SetLocalEulerAngles({0, Angle, 0});
    if (U_BallHitPoint* guide = U_BallHitPoint::S()) guide->UpdateHit(0);
}

void U_CueCtrlType1::CueAngle(float Angle) {
    if (!TopView()) return;
    m_TargetY = Angle;
}

void U_CueCtrlType1::Update() {
    if (!m_Enabled || !TopView()) return;
    U_State* state = U_State::S();
    if (state && state->m_CanShot) {
        float x = table_touch::ScreenPoint().x;
        if (table_touch::Began() && DS_Tools::IsGameZone()) {
            m_Drag = true;
            m_FirstMove = 1;
            m_LastX = x;
        }
        if (m_Drag && table_touch::Held()) {
            float dx = x - m_LastX;
            m_LastX = x;
            if (dx != 0) {
                if (m_FirstMove) {
                    dx *= 0.1f;
                    m_FirstMove = 0;
                }
                m_TargetY += dx * m_Sensitivity;
            }
        } else {
            m_Drag = false;
        }
    }
    if (U_CameraSelector* selector = U_CameraSelector::S()) selector->m_AngleY = m_TargetY;
    float yaw = TR()->localEulerAngles().y;
    float eased = U_CueCtrlType2::EaseYaw(yaw, m_TargetY, eng::Time::deltaTime(), m_Speed);
    if (eased - yaw > 1e-4f || eased - yaw < -1e-4f) TR()->SetLocalEulerAngles({0, eased, 0});
    if (U_BallHitPoint* guide = U_BallHitPoint::S()) guide->UpdateHit(0);
}
