/*
 * Records where the rig should go and look; no move or tween is started here.
 */
#include "game/camera/U_RealviewCamera.h"

void U_RealviewCamera::SetPosLookAt(bool Smooth, eng::Transform* Pos, eng::Vector3 EyePos,
                                    eng::Transform* LookAt, float Damping) {
    m_PosTR = Pos;
    m_Smooth = Smooth;
    m_EyePos = EyePos;
    m_LookAt = LookAt;
    m_Damping = Damping;
}
