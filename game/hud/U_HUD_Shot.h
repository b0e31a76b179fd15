#pragma once
// The power control: the player presses it, pulls the drag out along the bar and lets go; the
// cue model in the power view pulls back with the power, strikes forward, and the stroke is
// played with that power. The power bar's fill shows the pull (full at rest, emptying as the
// pull grows); a tap plays a very soft stroke.
//
// Power from the pull f (drag length / m_Max): p = (f - m_Min) / (1 - m_Min x m_Factor), within
// 0..1. The pull runs to the bar's end, f = 1 - 2 m_Min, where p reaches 1; a tap (f = 0) gives
// -m_Min / (1 - m_Min x m_Factor) = 0.03 / 1.09.

#include "engine/core/Transform.h"
#include "engine/task/Task.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widget.h"
#include "game/base/Singletons.h"

class U_HUD_Shot : public L_SingletonNULL<U_HUD_Shot> {
public:
    eng::Ref<eng::Transform> m_PivotCue;    // the cue model of the power view
    eng::Ref<eng::TweenPosition> m_Tweener; // its strike animation
    float m_MaxZ = -3;                      // the model's pull-back at full power
    float m_OverZ = 0.6f;                   // the strike's follow-through
    float m_Min = -0.03f;
    float m_Max = 0.4f; // drag length (in 780 UI units) of a full pull
    float m_MinAlpha = 0.4f;
    float m_Factor = 3;
    eng::Ref<eng::Sprite> m_Cue;           // the power bar
    eng::Ref<eng::Widget> m_Drag;          // the drag marker (child "drag")
    eng::Ref<eng::Transform> m_StartPoint; // where the pull starts (child "startPoint")
    bool m_FirstIn = false;                // a drag is in progress (the back key waits meanwhile)
    bool m_ShotAnimation = false;          // the strike animation runs

    // The pull: the drag length / m_Max (0 without a drag).
    float GetPower() const { return m_Max > 0 ? m_Length / m_Max : 0; }
    // The power of a pull f, as the release plays it.
    float PowerOf(float f) const;
    // Shows a pull on the bar and the marker.
    void SetCuePower(float f);

    void Awake() override;
    void Update() override;

private:
    eng::Task IE_Shot();
    float m_Length = 0;
    float m_BarX = 0; // the bar's local x at rest
    float m_SceneDuration = 0.1f;
};
