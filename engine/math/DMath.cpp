// Deterministic trigonometry (see DMath.h). Everything below runs in double with a fixed
// order of operations; the only rounding to float is the last step of each public function.

#include "engine/math/DMath.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace eng::dmath {
namespace {

constexpr double kPiD = 3.14159265358979323846264338327950288;
constexpr double kHalfPiD = 1.57079632679489661923132169163975144;
constexpr double kQuarterPiD = 0.785398163397448309615660845819875721;
constexpr double kDegToRadD = kPiD / 180.0;
constexpr double kRadToDegD = 180.0 / kPiD;
constexpr double kTanPi8 = 0.414213562373095048801688724209698079; // sqrt(2) - 1

// Bits of 2/pi, 32 at a time, most significant first: 2/pi = sum kTwoOverPi[i] * 2^(-32(i+1)).
// A float's exponent needs at most words 3..7; the rest is margin.
constexpr std::uint32_t kTwoOverPi[10] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                          0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0};

float QuietNaN() {
    return std::numeric_limits<float>::quiet_NaN();
}

bool IsNaN(double v) {
    return v != v;
}

// An argument reduced to quadrant * pi/2 + r with |r| <= pi/4 (slightly more near the edge).
struct Reduced {
    int quadrant; // 0..3
    double r;     // radians
};

// Exact reduction of any finite float by pi/2 (Payne-Hanek): |x| = m * 2^e with m a 24-bit
// integer, and only the window of 2/pi's bits that can affect |x| * 2/pi modulo 4 is
// multiplied in, with 64-bit integer arithmetic.
Reduced ReduceHalfPiLarge(float x) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const bool negative = (bits >> 31) != 0;
    const int e = static_cast<int>((bits >> 23) & 0xFF) - 127 - 23; // |x| = m * 2^e
    const std::uint32_t m = (bits & 0x7FFFFF) | 0x800000;           // |x| >= pi/4: normal

    // Words before j0 only add multiples of 4 to |x| * 2/pi.
    const int j0 = e > 33 ? (e - 2) / 32 : 0;
    std::uint32_t p[6]; // m * words j0..j0+4, least significant limb first
    std::uint64_t carry = 0;
    for (int i = 4; i >= 0; --i) {
        const std::uint64_t t = static_cast<std::uint64_t>(m) * kTwoOverPi[j0 + i] + carry;
        p[4 - i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    p[5] = static_cast<std::uint32_t>(carry);

    // |x| * 2/pi = p * 2^-point; point is between 127 and 184.
    const int point = 32 * (j0 + 5) - e;
    auto limb = [&](int i) -> std::uint64_t { return i >= 0 && i < 6 ? p[i] : 0; };
    auto bitsFrom = [&](int lo) -> std::uint64_t { // the 64 bits of p starting at bit lo >= 0
        const int w = lo / 32;
        const int s = lo % 32;
        const std::uint64_t a = limb(w) | (limb(w + 1) << 32);
        const std::uint64_t b = limb(w + 2);
        return s == 0 ? a : (a >> s) | (b << (64 - s));
    };
    int quadrant = static_cast<int>(bitsFrom(point) & 3);
    const std::uint64_t hi = bitsFrom(point - 64);                             // fraction bits 1..64
    const std::uint32_t lo = static_cast<std::uint32_t>(bitsFrom(point - 96)); // fraction bits 65..96
    // Round to the nearest quadrant: a fraction of one half or more counts from the next one.
    quadrant = (quadrant + static_cast<int>(hi >> 63)) & 3;
    const double fraction =
        static_cast<double>(static_cast<std::int64_t>(hi)) * 0x1p-64 + static_cast<double>(lo) * 0x1p-96;
    const double r = fraction * kHalfPiD;
    if (negative) return {(4 - quadrant) & 3, -r};
    return {quadrant, r};
}

// Reduction by pi/2. Up to 2^20 the quotient k has at most 20 bits, and pi/2 split into two
// 33-bit parts and a rest (Cody-Waite) gives r with far more precision than a float needs:
// k * kHalfPi1 and k * kHalfPi2 are exact and x - k * kHalfPi1 cancels exactly. Beyond that,
// the exact integer reduction above.
Reduced ReduceHalfPi(float x) {
    const double xd = x;
    if (xd < kQuarterPiD && xd > -kQuarterPiD) return {0, xd};
    if (xd >= 0x1p20 || xd <= -0x1p20) return ReduceHalfPiLarge(x);
    constexpr double kTwoOverPiD = 0.636619772367581343075535053490057448;
    constexpr double kHalfPi1 = 0x1.921fb544p+0;       // first 33 bits of pi/2
    constexpr double kHalfPi2 = 0x1.0b4611a6p-34;      // next 33 bits
    constexpr double kHalfPi3 = 0x1.3198a2e037073p-69; // the rest, rounded
    const double t = xd * kTwoOverPiD;
    const auto k = static_cast<std::int64_t>(t >= 0 ? t + 0.5 : t - 0.5);
    const double kd = static_cast<double>(k);
    const double r = ((xd - kd * kHalfPi1) - kd * kHalfPi2) - kd * kHalfPi3;
    return {static_cast<int>(k & 3), r};
}

// c[I] + c[I+1] z + c[I+2] z^2 + ... by Horner's rule, always in this order (unrolled at
// compile time).
template <std::size_t I = 0, std::size_t N> double Polynomial(double z, const double (&c)[N]) {
    if constexpr (I + 1 == N)
        return c[I];
    else
        return c[I] + z * Polynomial<I + 1>(z, c);
}

// Taylor coefficients of (sin(r) / r - 1) / r^2 and (cos(r) - 1) / r^2 in powers of r^2; on
// |r| <= pi/4 + a little the truncation error is below 1e-16.
constexpr double kSin[] = {-1.0 / 6,        1.0 / 120,          -1.0 / 5040,           1.0 / 362880,
                           -1.0 / 39916800, 1.0 / 6227020800.0, -1.0 / 1307674368000.0};
constexpr double kCos[] = {-1.0 / 2,       1.0 / 24,        -1.0 / 720,           1.0 / 40320,
                           -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200.0, 1.0 / 20922789888000.0};

double SinKernel(double r) {
    if (r == 0) return r; // keeps the sign of a zero
    const double z = r * r;
    return r + r * z * Polynomial(z, kSin);
}

double CosKernel(double r) {
    const double z = r * r;
    return 1.0 + z * Polynomial(z, kCos);
}

// Negation that turns an exact zero into +0, so that e.g. CosDeg(90) is +0.
double Negate(double v) {
    return 0.0 - v;
}

double SinOf(Reduced a) {
    switch (a.quadrant) {
    case 0:
        return SinKernel(a.r);
    case 1:
        return CosKernel(a.r);
    case 2:
        return Negate(SinKernel(a.r));
    default:
        return Negate(CosKernel(a.r));
    }
}

double CosOf(Reduced a) {
    switch (a.quadrant) {
    case 0:
        return CosKernel(a.r);
    case 1:
        return Negate(SinKernel(a.r));
    case 2:
        return Negate(CosKernel(a.r));
    default:
        return SinKernel(a.r);
    }
}

double TanOf(Reduced a) {
    const double s = SinKernel(a.r);
    const double c = CosKernel(a.r);
    return (a.quadrant & 1) != 0 ? Negate(c / s) : s / c;
}

// Exact reduction in degrees: quadrant * 90 + r with |r| <= 45 degrees, r returned in radians.
Reduced ReduceDegrees(float deg) {
    double d = deg;
    if (d >= 0x1p30 || d <= -0x1p30) {
        // Such a float is m * 2^e with e >= 7: take it modulo 360 with integers.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(deg);
        const int e = static_cast<int>((bits >> 23) & 0xFF) - 127 - 23;
        std::uint64_t rem = ((bits & 0x7FFFFF) | 0x800000) % 360;
        for (int i = 0; i < e; ++i)
            rem = (rem * 2) % 360;
        d = (bits >> 31) != 0 ? -static_cast<double>(rem) : static_cast<double>(rem);
    }
    // Round d / 90 to the nearest integer; d - k * 90 is then exact.
    const double t = d / 90.0;
    const std::int64_t k = static_cast<std::int64_t>(t >= 0 ? t + 0.5 : t - 0.5);
    const double rd = d - static_cast<double>(k) * 90.0;
    return {static_cast<int>(k & 3), rd * kDegToRadD};
}

bool IsFinite(float v) {
    return v - v == 0.0f;
}

// Taylor coefficients of atan(u) / u in powers of u^2; for |u| <= tan(pi/16) the first
// omitted term is below 1e-16 relative.
constexpr double kAtan[] = {1.0,       -1.0 / 3, 1.0 / 5,   -1.0 / 7, 1.0 / 9,
                            -1.0 / 11, 1.0 / 13, -1.0 / 15, 1.0 / 17, -1.0 / 19};

// atan on [0, 1]: shift by pi/4 above tan(pi/8), halve the angle once through
// atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))), then a Taylor series on |u| <= tan(pi/16).
double AtanUnit(double t) {
    double base = 0.0;
    if (t > kTanPi8) {
        t = (t - 1.0) / (t + 1.0);
        base = kQuarterPiD;
    }
    const double u = t / (1.0 + std::sqrt(1.0 + t * t));
    const double p = Polynomial(u * u, kAtan);
    return base + 2.0 * (u * p);
}

double AtanD(double x) {
    if (IsNaN(x)) return x;
    const double a = x < 0 ? -x : x;
    const double r = a <= 1.0 ? AtanUnit(a) : kHalfPiD - AtanUnit(1.0 / a);
    return std::signbit(x) ? -r : r;
}

double Atan2D(double y, double x) {
    const double ay = y < 0 ? -y : y;
    const double ax = x < 0 ? -x : x;
    double a;
    if (ay == 0 && ax == 0) {
        a = 0;
    } else if (ay == ax) {
        a = kQuarterPiD; // also both infinite
    } else if (ay < ax) {
        a = AtanUnit(ay / ax);
    } else {
        a = kHalfPiD - AtanUnit(ax / ay);
    }
    if (std::signbit(x)) a = kPiD - a;
    return std::signbit(y) ? -a : a;
}

// sqrt(1 - x^2) for |x| <= 1, without cancellation near +-1.
double Complement(double x) {
    return std::sqrt((1.0 - x) * (1.0 + x));
}

bool InUnitRange(float x) {
    return x >= -1.0f && x <= 1.0f;
} // false for NaN

} // namespace

float Sin(float x) {
    return IsFinite(x) ? static_cast<float>(SinOf(ReduceHalfPi(x))) : QuietNaN();
}
float Cos(float x) {
    return IsFinite(x) ? static_cast<float>(CosOf(ReduceHalfPi(x))) : QuietNaN();
}
float Tan(float x) {
    return IsFinite(x) ? static_cast<float>(TanOf(ReduceHalfPi(x))) : QuietNaN();
}

void SinCos(float x, float& sin, float& cos) {
    if (!IsFinite(x)) {
        sin = cos = QuietNaN();
        return;
    }
    const Reduced a = ReduceHalfPi(x);
    sin = static_cast<float>(SinOf(a));
    cos = static_cast<float>(CosOf(a));
}

void SinCosDeg(float deg, float& sin, float& cos) {
    if (!IsFinite(deg)) {
        sin = cos = QuietNaN();
        return;
    }
    const Reduced a = ReduceDegrees(deg);
    sin = static_cast<float>(SinOf(a));
    cos = static_cast<float>(CosOf(a));
}

float SinDeg(float deg) {
    return IsFinite(deg) ? static_cast<float>(SinOf(ReduceDegrees(deg))) : QuietNaN();
}
float CosDeg(float deg) {
    return IsFinite(deg) ? static_cast<float>(CosOf(ReduceDegrees(deg))) : QuietNaN();
}
float TanDeg(float deg) {
    return IsFinite(deg) ? static_cast<float>(TanOf(ReduceDegrees(deg))) : QuietNaN();
}

float Asin(float x) {
    return InUnitRange(x) ? static_cast<float>(Atan2D(x, Complement(x))) : QuietNaN();
}
float Acos(float x) {
    return InUnitRange(x) ? static_cast<float>(Atan2D(Complement(x), x)) : QuietNaN();
}
float Atan(float x) {
    return x == x ? static_cast<float>(AtanD(x)) : QuietNaN();
}
float Atan2(float y, float x) {
    return (y == y && x == x) ? static_cast<float>(Atan2D(y, x)) : QuietNaN();
}

float AsinDeg(float x) {
    return InUnitRange(x) ? static_cast<float>(Atan2D(x, Complement(x)) * kRadToDegD) : QuietNaN();
}
float AcosDeg(float x) {
    return InUnitRange(x) ? static_cast<float>(Atan2D(Complement(x), x) * kRadToDegD) : QuietNaN();
}
float AtanDeg(float x) {
    return x == x ? static_cast<float>(AtanD(x) * kRadToDegD) : QuietNaN();
}
float Atan2Deg(float y, float x) {
    return (y == y && x == x) ? static_cast<float>(Atan2D(y, x) * kRadToDegD) : QuietNaN();
}

} // namespace eng::dmath
