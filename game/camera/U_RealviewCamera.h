#pragma once
// The real view's camera rig: it moves between the aiming eye behind the cue and the viewpoints
// of a shot, smoothly (a position tween) during a shot and at once while aiming, and looks at
// the cue ball or the table. This part holds what the turn cycle asks of it: where it is told
// to go and look, and whether a move is still playing. Moving and turning the camera itself
// comes with the cameras.

#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Tween.h"
#include "game/base/Singletons.h"

class U_RealviewCamera : public L_Singleton<U_RealviewCamera> {
public:
    eng::Ref<eng::Tween> m_Tweener;   // the rig's position tween (scene)
    eng::Ref<eng::Transform> m_PosTR; // the point the rig follows
    eng::Ref<eng::Transform> m_LookAt;
    eng::Vector3 m_EyePos;
    float m_Damping = 4;
    bool m_Smooth = false;

    void SetPosLookAt(bool Smooth, eng::Transform* Pos, eng::Vector3 EyePos, eng::Transform* LookAt,
                      float Damping);
    // A move is playing: the tween runs.
    bool IsPlaying() const { return m_Tweener && m_Tweener->isPlaying(); }
    void ResetTweener() {
        if (m_Tweener) m_Tweener->SetEnabled(false);
    }
};
