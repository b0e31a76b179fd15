#pragma once
// The player's cue. For now only what the table and the balls use: whether the cue should be
// shown, its target ball, the shot's announcement flag and its heading; striking, aiming and
// closing the turn come with the cue.

#include "engine/core/GameObject.h"
#include "engine/math/Vector2.h"
#include "game/base/Singletons.h"

class U_Ball;

class U_Cue : public L_Singleton<U_Cue> {
public:
    eng::Ref<U_Ball> m_Target;      // the ball to be struck
    eng::Ref<eng::GameObject> m_Pivot; // the visible cue
    float m_Angle = 90;             // heading of the stroke, degrees
    eng::Vector2 m_Spin;            // spin point: x side (right > 0), y vertical (above > 0)
    float m_Power = 0;              // stroke speed, units/s
    bool m_ShowCue = true;
    bool m_ShowResultEffect = false; // a scoring announcement was shown in this shot

    float GetAngle() const { return m_Angle; }
    void SetCueAngle(float angle) { m_Angle = angle; }
    void HideCue() {
        if (m_Pivot) m_Pivot->SetActive(false);
    }
    void ShowCue() { m_ShowCue = true; }
};
