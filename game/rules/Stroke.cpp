/*
 * Computes a stroke in two stateless steps: SetUpStroke turns the player's input into angle, spin
 * and power, and LaunchCueBall turns those into the cue ball's velocity and spin.
 */
#include "game/rules/Stroke.h"

#include "engine/math/Heading.h"

namespace rules {

float StrokePower(float shotPower, const StrokeItems& items) {
    return shotPower * (items.maxShotPower - 10 + 10 * items.iaPower);
}

eng::Vector2 StrokeSpin(eng::Vector2 aim, const StrokeItems& items) {
    return aim * (1 + 0.15f * items.iaSpin);
}

// The least power is applied here, not in StrokePower: with the default items a slider at 0 gives
// 0.016 × 60 = 0.96.
StrokeParams SetUpStroke(const StrokeInput& input, const StrokeItems& items) {
    return {.angle = input.angle,
            .spin = StrokeSpin(input.aim, items),
            .power = StrokePower(ShotPower(input.shotPower), items)};
}

CueBallLaunch LaunchCueBall(const StrokeParams& stroke, float rollPowerScale) {
    const eng::Vector3 d = eng::HeadingDirection(stroke.angle);
    return {.velocity = d * stroke.power,
            .rollDirection = d,
            .sidePower = stroke.spin.x,
            .rollPower = stroke.spin.y * stroke.power * rollPowerScale};
}

} // namespace rules
