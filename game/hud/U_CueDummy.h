#pragma once
// The opponent's cue on this device: it stands on the ball the opponent is to strike and is
// shown or hidden with the turn. Turning and pulling it with the opponent's cue messages and its
// strike animation come with the match HUD.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/base/Singletons.h"

class U_CueDummy : public L_SingletonNULL<U_CueDummy> {
public:
    eng::Ref<eng::Transform> m_Target; // the ball the opponent strikes
    eng::Ref<eng::GameObject> m_Pivot; // the first child: the visible dummy cue
    bool m_RendererEnabled = true;     // whether the shown cue is drawn

    void SelectBall(eng::Transform* Ball);
    void ShowCue();
    void HideCue();
    bool IsShow() const { return m_Pivot && m_Pivot->activeSelf(); }
    void SetRendererEnabled(bool on) { m_RendererEnabled = on; }

    void Awake() override;
    void LateUpdate() override;
};
