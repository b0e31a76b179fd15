#include "game/camera/CameraLocalRotate.h"

#include "engine/core/Time.h"

#include <algorithm>

void CameraLocalRotate::Start() {
    eng::Vector3 angles = TR()->eulerAngles();
    m_Yaw = angles.y;
    m_Pitch = std::clamp(angles.x > 180 ? angles.x - 360 : angles.x, minVertical, maxVertical);
    if (target) m_Distance = (TR()->position() - target->position()).Magnitude();
}

void CameraLocalRotate::LateUpdate() {
    if (!target) return;
    float dt = eng::Time::deltaTime();
    m_Yaw += horizontalSpeed * dt;
    m_Pitch = std::clamp(m_Pitch + verticalInput * verticalSpeed * dt, minVertical, maxVertical);
    eng::Quaternion r = eng::Quaternion::Euler(m_Pitch, m_Yaw, 0);
    TR()->SetRotation(r);
    TR()->SetPosition(target->position() - (r * eng::Vector3::forward()) * m_Distance);
}
