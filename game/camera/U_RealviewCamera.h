#pragma once
// The real view's camera rig: it moves between the aiming eye behind the cue and the viewpoints
// of a shot, smoothly (a position tween) during a shot and at once while aiming, and its look-at
// turns it towards the cue ball or the table. Between moves the rig follows the point it was
// last sent to (the aiming eye moves with the cue).

#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/ui/Tweens.h"
#include "game/base/Singletons.h"
#include "game/camera/U_SmoothLookAt.h"

class U_RealviewCamera : public L_Singleton<U_RealviewCamera> {
public:
    eng::Ref<eng::Camera> m_Camera;          // (scene)
    eng::Ref<U_SmoothLookAt> m_SmoothLookAt; // (scene)
    eng::Ref<eng::TweenPosition> m_Tweener;  // on the rig (this object); runs while enabled
    float m_Dist = 100;
    eng::Ref<eng::Transform> m_PosTR; // the point the rig follows between moves
    bool m_Smooth = false;

    void SetPosLookAt(bool Smooth, eng::Transform* Pos, eng::Vector3 EyePos, eng::Transform* LookAt,
                      float Damping);
    // A move plays: the tween runs, or the look-at still turns (and its object is active).
    bool IsPlaying() const;
    // The point m_Dist behind the camera.
    eng::Vector3 GetBackPos() const;
    void ResetTweener() {
        if (m_Tweener) m_Tweener->SetEnabled(false);
    }

    void Awake() override;
    void Update() override;
};
