#pragma once
// Aiming in the real view: a drag over the table orbits the camera about the cue ball (the
// horizontal drag turns the cue and the camera with it, the vertical one tilts the camera),
// through a response curve that turns slow drags into fine turns; the wheel or a pinch moves
// the camera nearer or farther. Fine aiming halves the turn of the same drag.
//
// Object layout: it sits on the cue's object (whose yaw is the heading); m_CameraPivotX, a
// child of the cue's object, carries the pitch; m_DummyEye, its child at local z = -distance,
// is where the real camera stands while aiming.

#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "game/base/Singletons.h"

#include <functional>

class U_CueCtrlType3 : public L_Singleton<U_CueCtrlType3> {
public:
    eng::Vector2 m_Target{24, 0}; // x: the camera's pitch target, y: the yaw target (degrees)
    eng::Ref<eng::Transform> m_CameraPivotX;
    eng::Ref<eng::Transform> m_DummyEye;
    float m_Speed = 35;
    float m_Power = 1;       // drag gain
    float m_FineTune = 0.5f; // drag gain factor with fine aiming on
    float m_Distance = 5;
    float m_MinAngle = 3, m_MaxAngle = 90;
    float m_MinDist = 2, m_MaxDist = 17;
    float m_ZoomFactor = 1;
    // Degrees per screen width of drag, by the drag's speed (|u| x m_CurveTimeScale).
    std::function<float(float)> m_Curve = [](float t) { return 60 + 3 * (t < 200 ? t : 200); };
    float m_CurveTimeScale = 200;

    // The angle a drag of `pixels` on an axis of `extent` pixels turns by (before its sign).
    float DragAngle(float pixels, float extent) const;
    // The pitch limits at the current distance.
    float LowerPitch() const;
    float UpperPitch() const;

    void SetAngle(float Angle); // real view only
    void LookAtNearBall();      // real view only

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    bool Active() const;
    bool m_Drag = false;
    eng::Vector2 m_Last;
    bool m_FirstX = false, m_FirstY = false;
    bool m_Pinch = false;
    float m_PinchStartDist = 0, m_PinchStartSpacing = 0;
};
