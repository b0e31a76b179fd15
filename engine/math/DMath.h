#pragma once
// Deterministic trigonometry: the same bits from every compiler, optimisation level and
// platform, so a stroke simulated on a phone, on the server and in a test ends on the same
// table. Each function reduces its argument exactly (integer arithmetic against 2/pi, or
// exact reduction in degrees), evaluates a fixed polynomial in double using only + - * /
// and sqrt, and rounds once to float. No libm trigonometry is involved.
//
// Requirements on the build: IEEE double evaluation without excess precision (any 64-bit
// target, SSE2 on x86) and no contraction into fused multiply-adds (-ffp-contract=off,
// set for the whole project).
//
// Accuracy, measured against glibc 2.36's float functions (tests/engine/math/DMathTest.cpp
// asserts the bound over dense sweeps; an exhaustive run over every float gave the same
// figures): at most 1 ulp for Sin, Cos, Tan, Asin, Acos, Atan and Atan2, in practice the
// correctly rounded value almost everywhere. Sin/Cos/Tan reduce exactly for every finite
// float, so large arguments stay accurate too. NaN or infinite input where the function has
// no value gives a quiet NaN (always the same bits); Atan2 follows IEEE for zeros and
// infinities of either sign.

namespace eng::dmath {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Radians in, float out.
float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x);  // [-1, 1] -> [-pi/2, pi/2]; NaN outside
float Acos(float x);  // [-1, 1] -> [0, pi]; NaN outside
float Atan(float x);
float Atan2(float y, float x);  // (-pi, pi]; signs of zeros as IEEE

// Degrees in, or degrees out, computed without a float conversion in between. Exact
// multiples of 90 degrees give exact 0 and +-1 (0 always with a positive sign, except
// SinDeg(-0) = -0).
float SinDeg(float deg);
float CosDeg(float deg);
float TanDeg(float deg);
float AsinDeg(float x);
float AcosDeg(float x);
float AtanDeg(float x);
float Atan2Deg(float y, float x);  // (-180, 180]

} // namespace eng::dmath
