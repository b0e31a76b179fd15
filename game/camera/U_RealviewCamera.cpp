#include "game/camera/U_RealviewCamera.h"

void U_RealviewCamera::Awake() {
    L_Singleton<U_RealviewCamera>::Awake();
    if (m_Tweener) m_Tweener->SetEnabled(false);
}

void U_RealviewCamera::SetPosLookAt(bool Smooth, eng::Transform* Pos, eng::Vector3 EyePos,
                                    eng::Transform* LookAt, float Damping) {
    m_PosTR = Pos;
    m_Smooth = Smooth;
    if (m_SmoothLookAt) {
        m_SmoothLookAt->m_Smooth = Smooth;
        m_SmoothLookAt->m_Damping = Damping;
    }
    if (Smooth) {
        eng::Transform* parent = TR()->parent();
        eng::Vector3 from = TR()->localPosition();
        eng::Vector3 to = parent ? parent->InverseTransformPoint(EyePos) : EyePos;
        if (m_Tweener) {
            if ((to - from).SqrMagnitude() > 0.001f) {
                m_Tweener->from = from;
                m_Tweener->to = to;
                m_Tweener->ResetToBeginning();
                m_Tweener->PlayForward();
            } else {
                m_Tweener->SetEnabled(false);
            }
        }
    } else if (Pos) {
        TR()->SetPosition(Pos->position());
    }
    if (m_SmoothLookAt) m_SmoothLookAt->SetTarget(LookAt);
}

bool U_RealviewCamera::IsPlaying() const {
    if (m_Tweener && m_Tweener->isPlaying()) return true;
    return m_SmoothLookAt && m_SmoothLookAt->m_Smooth && m_SmoothLookAt->gameObject()->activeInHierarchy();
}

eng::Vector3 U_RealviewCamera::GetBackPos() const {
    const eng::Transform* t = m_Camera ? m_Camera->transform() : transform();
    return t->position() - t->forward() * m_Dist;
}

void U_RealviewCamera::Update() {
    if ((!m_Tweener || !m_Tweener->isPlaying()) && m_PosTR) TR()->SetPosition(m_PosTR->position());
}
