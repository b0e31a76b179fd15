#pragma once
// Scalar helpers with the engine's usual meanings (angles in degrees). Only + - * / and
// floor/ceil, which are exact, so they are as deterministic as the rest of engine/math.

#include <cfloat>
#include <climits>
#include <cmath>

namespace eng {

struct Mathf {
    static constexpr float Clamp(float v, float min, float max) {
        return v < min ? min : (v > max ? max : v);
    }
    static constexpr int Clamp(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }
    static constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    // Where v lies between a and b, 0 to 1; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float v) {
        return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
    }

    // t wrapped into [0, length): Repeat(370, 360) = 10, Repeat(-10, 360) = 350.
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // t bounced between 0 and length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // The shortest turn from `current` to `target` in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        const float d = target - current;
        if ((d < 0 ? -d : d) <= maxDelta) return target;
        return current + Sign(d) * maxDelta;
    }
    // Like MoveTowards, but along the shorter way round the circle.
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }
    // Equal up to a relative 1e-6, or an absolute 8 float epsilons near zero.
    static constexpr bool Approximately(float a, float b) {
        const float d = b - a < 0 ? a - b : b - a;
        const float aa = a < 0 ? -a : a;
        const float ab = b < 0 ? -b : b;
        const float relative = 1e-6f * (aa > ab ? aa : ab);
        const float absolute = 8.0f * FLT_EPSILON;
        return d < (relative > absolute ? relative : absolute);
    }
    // +1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), independent
    // of the current rounding mode.
    static float RoundToEven(float f) {
        if (!(std::fabs(f) < 8388608.0f)) return f; // 2^23 and beyond are integers already; NaN stays
        const float down = std::floor(f);
        const float frac = f - down; // exact below 2^23
        if (frac > 0.5f) return down + 1.0f;
        if (frac < 0.5f) return down;
        return std::floor(down * 0.5f) * 2.0f == down ? down : down + 1.0f;
    }
    static int RoundToInt(float f) { return ToInt(RoundToEven(f)); }
    static int FloorToInt(float f) { return ToInt(std::floor(f)); }
    static int CeilToInt(float f) { return ToInt(std::ceil(f)); }

private:
    // Saturating conversion of an integral float: out-of-range values give the nearest int
    // limit and NaN gives 0, never undefined behaviour.
    static int ToInt(float f) {
        if (!(f == f)) return 0;
        if (f >= 2147483648.0f) return INT_MAX;
        if (f < -2147483648.0f) return INT_MIN;
        return static_cast<int>(f);
    }
};

} // namespace eng
