#pragma once
// Fine aiming in the top view: a horizontal drag anywhere over the table turns the cue by the
// distance dragged (the first movement after a press counts a tenth, so a touch does not jump
// the aim). It sits on the cue's object beside the other schemes and is on only while the fine
// aiming toggle is (the HUD hands the heading over between it and normal aiming).

#include "game/base/Singletons.h"

class U_CueCtrlType1 : public L_Singleton<U_CueCtrlType1> {
public:
    float m_TargetY = 0;
    float m_Sensitivity = 1; // degrees per pixel
    float m_Speed = 20;
    bool m_Enabled = false;

    void SetAngle(float Angle); // top view only
    void CueAngle(float Angle); // top view only

    void Awake() override;
    void Update() override;

private:
    float m_LastX = 0;
    bool m_Drag = false;
    int m_FirstMove = 0; // 1 until the first non-zero movement after a press
};
