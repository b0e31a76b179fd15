#pragma once
// The opponent's cue on this device: it stands on the ball the opponent is to strike, turns with
// the opponent's cue messages and pulls back with their power, strikes when their stroke
// arrives and then hides.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"

class U_CueDummy : public L_SingletonNULL<U_CueDummy> {
public:
    eng::Ref<eng::Transform> m_Target; // the ball the opponent strikes
    float m_Speed = 35;
    eng::Vector3 m_PivotAngle{0, 90, 0}; // the target yaw in y
    eng::Ref<eng::GameObject> m_Pivot;   // the first child: the visible dummy cue
    eng::Ref<eng::Transform> m_PivotCue; // its model (the pivot's first child)
    float m_LerpFactor = 1;
    float m_Power = 0;             // the opponent's power 0..1
    bool m_RendererEnabled = true; // whether the shown cue is drawn
    float m_MaxZ = -3;             // the model's pull-back at full power (the power control's)

    void SelectBall(eng::Transform* Ball);
    // The opponent's cue message: its heading and power.
    void CueAngle(float Angle, float Power);
    // The opponent's stroke arrived: strike at the replay's time and hide.
    void Shot();
    void ShowCue();
    void HideCue();
    void ResetCue();
    void UpdateAngleImmediate();
    bool IsShow() const { return m_Pivot && m_Pivot->activeSelf(); }
    void SetRendererEnabled(bool on) { m_RendererEnabled = on; }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    eng::Task IE_Shot();
    float m_LerpAtCreation = 1;
};
