#pragma once
// The stroke's set-up, from what the player chose to what the cue ball is given: the power
// from the HUD's 0..1 and the cue item, the spin point boosted by the ball item, and the cue
// ball's velocity and spin record at the strike. The cue, the replay, the shot simulator and
// the server's shot check all go through these, so they cannot drift apart.
//
// Units: power in table units (0.1 m) per second, headings in degrees (0 along +z, 90 along
// +x), the spin point -1..1 on each axis (x right of centre, y above it).

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace rules {

// The least shot power the HUD can give: a stroke at 0 is played at this.
inline constexpr float kMinShotPower = 0.016f;

// The equipped items' strengths and the table's speed scale, from the table's physics record.
struct StrokeItems {
    float maxShotPower = 60; // the record's m_MaxShotPower
    float iaPower = 1;       // cue item (m_IA_Power)
    float iaSpin = 1;        // ball item (m_IA_Spin)
};

// What the player chose: the HUD's power slider, the spin control's aim point and the heading.
struct StrokeInput {
    float angle = 90;    // heading of the stroke
    eng::Vector2 aim;    // the spin control's point, before the ball item's boost
    float shotPower = 0; // the HUD's power, 0..1
};

// The stroke as the cue keeps it (m_Angle, m_Spin, m_Power) and the recorder sends it.
struct StrokeParams {
    float angle = 0;
    eng::Vector2 spin;
    float power = 0;
};

// The HUD's power raised to the least power.
constexpr float ShotPower(float hudPower) {
    return hudPower < kMinShotPower ? kMinShotPower : hudPower;
}
// Power × (maximum − 10 + 10 × cue item): 60 × power with the defaults.
float StrokePower(float shotPower, const StrokeItems& items);
// The aim point × (1 + 0.15 × ball item).
eng::Vector2 StrokeSpin(eng::Vector2 aim, const StrokeItems& items);
// All three at once (the HUD power raised to the least power first).
StrokeParams SetUpStroke(const StrokeInput& input, const StrokeItems& items);

// What the cue ball is given at the strike (U_Ball.Storke): its velocity along the heading, and
// the spin record's roll direction, side spin and roll spin (proportional to the vertical spin
// and the power, scaled by the record's m_RollPower).
struct CueBallLaunch {
    eng::Vector3 velocity;
    eng::Vector3 rollDirection;
    float sidePower = 0;
    float rollPower = 0;
};
CueBallLaunch LaunchCueBall(const StrokeParams& stroke, float rollPowerScale);

} // namespace rules
