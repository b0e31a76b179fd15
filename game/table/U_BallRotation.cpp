/*
 * Turns objects by speed times frame time, so the rate does not depend on the frame rate.
 */
#include "game/table/U_BallRotation.h"

#include "engine/core/Time.h"

using namespace eng;

void U_BallRotation::Update() {
    if (!m_Target) return;
    const Vector3 axis{m_X, m_Y, m_Axis.z};
    if (axis.SqrMagnitude() == 0) return;
    // Multiplying on the left makes the axis a world axis.
    m_Target->SetRotation(Quaternion::AngleAxis(m_Speed * Time::deltaTime(), axis) * m_Target->rotation());
}

void U_BallRotX::Update() {
    m_AngleX += m_SpeedX * Time::deltaTime();
    m_AngleY += m_SpeedY * Time::deltaTime();
}
