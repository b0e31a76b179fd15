#pragma once
// Normal aiming in the top view: the player touches the table and the cue turns to point from
// the cue ball at the touched point (the middle button snaps the heading by 45 degrees). It sits
// on the cue's object beside the other control schemes; each acts only in its own view, so the
// messages "SetAngle", "CueAngle" and "LookAtNearBall" sent to the cue reach all of them.

#include "game/base/Singletons.h"

#include <optional>

class U_CueCtrlType2 : public L_Singleton<U_CueCtrlType2> {
public:
    float m_TargetY = 0; // target yaw, degrees
    float m_Speed = 20;  // easing speed of the yaw
    bool m_Enabled = true;

    // Target yaw and turn at once (top view only).
    void SetAngle(float Angle);
    // Target yaw, eased (top view only).
    void CueAngle(float Angle);
    // Turns towards the nearest object ball the player may aim at.
    void LookAtNearBall();
    // The heading from the cue's ball to the nearest ball the player may aim at (none without
    // a cue ball).
    static std::optional<float> NearBallYaw();

    void Awake() override;
    void Update() override;

    // Moves `current` towards `target` along the shorter way by diff × clamp(dt × speed, 0, 1).
    static float EaseYaw(float current, float target, float dt, float speed);

private:
    void SetYaw(float yaw);
    float Yaw() const;
    bool m_Drag = false;
};
