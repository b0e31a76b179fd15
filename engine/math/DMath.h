#pragma once
// Deterministic trigonometry: the same bits from every compiler, optimisation level and
// platform, so a stroke simulated on a phone, on the server and in a test ends on the same
// table. Each function reduces its argument (by pi/2 with enough precision for any float, or
// exactly in degrees), evaluates a fixed polynomial in double using only + - * / and sqrt,
// and rounds once to float. No libm trigonometry is involved.
//
// Requirements on the build: IEEE double evaluation without excess precision (any 64-bit
// target, SSE2 on x86) and no contraction into fused multiply-adds (-ffp-contract=off,
// set for the whole project).
//
// Accuracy, measured on x86-64 against glibc 2.36 over every one of the 2^32 floats (Sin,
// Cos, Tan, Asin, Acos, Atan) and over 2e8 random pairs (Atan2): at most 1 ulp from glibc's
// float functions (sinf, atan2f, ...). Against glibc's double functions rounded to float
// the results are identical everywhere, except Atan on 2 inputs (1 ulp): in effect correctly
// rounded. tests/engine/math/DMathTest.cpp asserts the 1-ulp bound over dense sweeps, and
// over every float with BILLIARDS_EXHAUSTIVE_TRIG=1. Sin, Cos and Tan reduce accurately for
// every finite float (Cody-Waite up to 2^20, an exact integer Payne-Hanek reduction beyond),
// so large arguments stay accurate too. NaN in, or an
// argument outside the domain, gives a quiet NaN (always the same bits); Atan2 follows IEEE
// for zeros and infinities of either sign.
//
// Cost (bench/math.cpp, -O2): Sin/Cos about 10 ns, Atan 18 ns, Atan2 19 ns, Acos 22 ns;
// glibc's float versions take 5 to 17 ns.

#include <cmath>

namespace eng::dmath {

// sqrt(sq) <= limit and sqrt(sq) < limit, with the same answer as taking the root (for any
// finite limit and any sq, NaN included), but without the root unless sq lies within a
// percent of limit^2: far from it, the root's single rounding cannot cross the limit.
inline bool SqrtAtMost(float sq, float limit) {
    if (limit < 0) return false;
    const float l2 = limit * limit;
    if (l2 > 1e-30f && l2 < 1e30f) { // far from underflow and overflow: l2 is close to exact
        if (sq < l2 * 0.99f) return true;
        if (sq > l2 * 1.01f) return false;
    }
    return std::sqrt(sq) <= limit;
}
inline bool SqrtBelow(float sq, float limit) {
    if (limit < 0) return false;
    const float l2 = limit * limit;
    if (l2 > 1e-30f && l2 < 1e30f) { // far from underflow and overflow: l2 is close to exact
        if (sq < l2 * 0.99f) return true;
        if (sq > l2 * 1.01f) return false;
    }
    return std::sqrt(sq) < limit;
}

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Radians in, float out.
float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x); // [-1, 1] -> [-pi/2, pi/2]; NaN outside
float Acos(float x); // [-1, 1] -> [0, pi]; NaN outside
float Atan(float x);
float Atan2(float y, float x); // (-pi, pi]; signs of zeros as IEEE
// Sine and cosine of one angle with one reduction: the same bits as Sin and Cos.
void SinCos(float x, float& sin, float& cos);

// Degrees in, or degrees out, computed without a float conversion in between. Exact
// multiples of 90 degrees give exact 0 and +-1 (0 always with a positive sign, except
// SinDeg(-0) = -0).
float SinDeg(float deg);
float CosDeg(float deg);
float TanDeg(float deg);
void SinCosDeg(float deg, float& sin, float& cos);
float AsinDeg(float x);
float AcosDeg(float x);
float AtanDeg(float x);
float Atan2Deg(float y, float x); // (-180, 180]

} // namespace eng::dmath
