// Accuracy of the deterministic trigonometry against the platform's libm, and the special
// values the table code depends on.

#include "engine/math/DMath.h"
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace eng::dmath;

// Distance in representable floats (0 for equal values, including +0 and -0).
std::int64_t UlpDistance(float a, float b) {
    // Turns the sign-and-magnitude bits into a number line on which neighbouring floats differ by
    // 1. A negative float reads as a negative integer that grows with the magnitude, so
    // subtracting it from INT32_MIN turns the order round: -0.0f has the bits of INT32_MIN and
    // gives 0, like +0, and the next float below gives -1. The result is 64 bits wide because the
    // distance between two large floats of opposite sign does not fit in 32.
    auto ordered = [](float f) -> std::int64_t {
        const auto i = std::bit_cast<std::int32_t>(f);
        return i < 0 ? static_cast<std::int64_t>(INT32_MIN) - i : i;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Largest error of a run and the input that caused it. While maxUlp is 0 no input has differed,
// and worstInput carries no meaning.
struct Sweep {
    std::int64_t maxUlp = 0;
    float worstInput = 0;
};

// NaN has no place on the float number line, so it is settled before UlpDistance. NaN on both
// sides counts as agreement; NaN on one side ends the run at once with the largest possible error,
// which no bound accepts. Among equal errors the first input is kept.
Sweep Compare(const std::vector<float>& inputs, const std::function<float(float)>& ours,
              const std::function<float(float)>& libm) {
    Sweep s;
    for (float x : inputs) {
        const float a = ours(x);
        const float b = libm(x);
        if (std::isnan(a) || std::isnan(b)) {
            if (std::isnan(a) != std::isnan(b)) return {std::numeric_limits<std::int64_t>::max(), x};
            continue;
        }
        const std::int64_t d = UlpDistance(a, b);
        if (d > s.maxUlp) s = {d, x};
    }
    return s;
}

// Dense over the angles the game turns through (a few thousand degrees), plus every binade
// of the float range (a strided walk over the bit patterns), plus the values at the edges.
std::vector<float> RadianInputs() {
    std::vector<float> v;
    for (int i = -1000000; i <= 1000000; ++i)
        v.push_back(static_cast<float>(i) * 1.0e-4f);       // +-100 rad
    // 0x7F800000 is the pattern of infinity, so the walk stops at the finite floats. A binade
    // holds 2^23 patterns, which makes about 4114 samples in each. The stride is odd, so the low
    // mantissa bits vary from sample to sample.
    for (std::uint32_t b = 0; b < 0x7F800000u; b += 2039) { // all positive finite floats, strided
        v.push_back(std::bit_cast<float>(b));
        v.push_back(-std::bit_cast<float>(b));
    }
    for (float f : {0.0f, -0.0f, kPi, kPi / 2, kPi / 4, 3 * kPi / 2, 1e-30f, 1e30f,
                    std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        v.push_back(f);
    return v;
}

std::vector<float> UnitInputs() {
    std::vector<float> v;
    for (int i = -1000000; i <= 1000000; ++i)
        v.push_back(static_cast<float>(i) * 1.0e-6f);
    // Near +-1, where acos and asin are steepest: the last 20000 floats below 1.
    for (std::uint32_t b = 0x3F800000u - 20000; b <= 0x3F800000u; ++b) {
        // The loop includes 0x3F800000, which is 1.0f, so both ends of the domain are tested
        // exactly.
        v.push_back(std::bit_cast<float>(b));
        v.push_back(-std::bit_cast<float>(b));
    }
    // The first two are the floats right outside the domain. There libm gives NaN, and Compare
    // then demands NaN from our function too.
    for (float f : {1.0000001f, -1.0000001f, 2.0f, std::numeric_limits<float>::quiet_NaN()})
        v.push_back(f);
    return v;
}

// The bound the header documents: measured max error against glibc's float functions.
constexpr std::int64_t kMaxUlp = 1;

TEST(DMath, SinCosTanWithinOneUlpOfLibmOverTheWholeFloatRange) {
    const auto inputs = RadianInputs();
    // The lambdas pick the float overload of each libm function, whose bare name is ambiguous.
    // They capture nothing, which is what lets them convert to plain function pointers.
    struct Case {
        const char* name;
        float (*ours)(float);
        float (*libm)(float);
    } cases[] = {{"Sin", Sin, [](float x) { return std::sin(x); }},
                 {"Cos", Cos, [](float x) { return std::cos(x); }},
                 {"Tan", Tan, [](float x) { return std::tan(x); }},
                 {"Atan", Atan, [](float x) { return std::atan(x); }}};
    for (const Case& c : cases) {
        const Sweep s = Compare(inputs, c.ours, c.libm);
        EXPECT_LE(s.maxUlp, kMaxUlp) << c.name << " worst at " << s.worstInput;
    }
}

TEST(DMath, AsinAcosWithinOneUlpOfLibmOnTheUnitInterval) {
    const auto inputs = UnitInputs();
    EXPECT_LE(Compare(inputs, Asin, [](float x) { return std::asin(x); }).maxUlp, kMaxUlp);
    EXPECT_LE(Compare(inputs, Acos, [](float x) { return std::acos(x); }).maxUlp, kMaxUlp);
}

TEST(DMath, Atan2WithinOneUlpOfLibmForAllQuadrantsAndScales) {
    // The fixed seed makes each run try the same pairs, so a failure can be reproduced.
    eng::Random random(7);
    std::int64_t worst = 0;
    float wy = 0, wx = 0;
    auto check = [&](float y, float x) {
        const std::int64_t d = UlpDistance(Atan2(y, x), std::atan2(y, x));
        if (d > worst) worst = d, wy = y, wx = x;
    };
    for (int i = 0; i < 1000000; ++i) {
        // Random bit patterns cover huge and tiny ratios; small grids cover table-sized vectors.
        const float y = std::bit_cast<float>(random.NextUInt32() & 0xFF7FFFFFu); // finite
        // The mask clears the lowest exponent bit, so the exponent field can never be all ones,
        // the mark of infinity and NaN. The check depends on this, as it calls UlpDistance without
        // looking for NaN first.
        const float x = std::bit_cast<float>(random.NextUInt32() & 0xFF7FFFFFu);
        check(y, x);
        check(random.Range(-10.0f, 10.0f), random.Range(-10.0f, 10.0f));
    }
    EXPECT_LE(worst, kMaxUlp) << "worst at atan2(" << wy << ", " << wx << ")";
}

TEST(DMath, Atan2SignsOfZerosAndInfinitiesFollowIeee) {
    const float inf = std::numeric_limits<float>::infinity();
    // Each pair is y, then x. The sign of a zero matters here: with x = -0, y = +0 gives pi and y
    // = -0 gives -pi.
    const float cases[][2] = {{0.0f, 0.0f},   {-0.0f, 0.0f}, {0.0f, -0.0f},  {-0.0f, -0.0f}, {0.0f, 3.0f},
                              {-0.0f, -3.0f}, {2.0f, 0.0f},  {-2.0f, -0.0f}, {inf, inf},     {-inf, inf},
                              {inf, -inf},    {-inf, -inf},  {inf, 1.0f},    {1.0f, inf},    {1.0f, -inf},
                              {-1.0f, -inf},  {1.0f, 1.0f},  {-1.0f, -1.0f}};
    for (const auto& c : cases) {
        const float ours = Atan2(c[0], c[1]);
        const float libm = std::atan2(c[0], c[1]);
        // Compared as bits, because == takes +0 and -0 as equal and would let a wrong sign
        // through.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ours), std::bit_cast<std::uint32_t>(libm))
            << "atan2(" << c[0] << ", " << c[1] << ") = " << ours << ", libm " << libm;
    }
}

TEST(DMath, NaNInGivesNaNOutAndOutOfDomainGivesNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {Sin(nan), Cos(nan), Tan(nan), Asin(nan), Acos(nan), Atan(nan), Atan2(nan, 1),
                    Atan2(1, nan), SinDeg(nan), CosDeg(nan), Atan2Deg(nan, 0), Sin(inf), Cos(-inf),
                    SinDeg(inf), Asin(1.0000001f), Acos(-1.5f), AcosDeg(2.0f)})
        EXPECT_TRUE(std::isnan(v));
}

TEST(DMath, DegreeFormsAreExactAtQuarterTurnsAndAccurateBetween) {
    // Exact values the headings rely on: no -8.7e-8 left over at 180 degrees.
    const struct {
        float deg, sin, cos;
    } exact[] = {{0, 0, 1},    {90, 1, 0},    {180, 0, -1}, {270, -1, 0},  {360, 0, 1},
                 {-90, -1, 0}, {-180, 0, -1}, {450, 1, 0},  {-3600, 0, 1}, {30, 0.5f, 0.8660254f}};
    for (const auto& e : exact) {
        EXPECT_EQ(SinDeg(e.deg), e.sin) << e.deg;
        EXPECT_EQ(CosDeg(e.deg), e.cos) << e.deg;
        // EXPECT_EQ accepts -0 for 0, so the sign of a zero result is checked on its own. The sine
        // of -180, for one, has to be +0.
        EXPECT_FALSE(std::signbit(CosDeg(e.deg)) && CosDeg(e.deg) == 0) << "cos " << e.deg << " is -0";
        EXPECT_FALSE(std::signbit(SinDeg(e.deg)) && SinDeg(e.deg) == 0) << "sin " << e.deg << " is -0";
    }
    // A zero angle is the exception and keeps its own sign, as std::sin does.
    EXPECT_TRUE(std::signbit(SinDeg(-0.0f)));
    // Large arguments reduce exactly: 1e9 degrees is 280 degrees round the circle.
    EXPECT_EQ(SinDeg(1e9f), SinDeg(280.0f));
    // Cosine is even, so the negative argument has to land on the same value as +280.
    EXPECT_EQ(CosDeg(-1e9f), CosDeg(280.0f));

    // Between the quarter turns: within one float ulp of the double-precision value, over
    // +-10000 degrees in steps of 0.001.
    std::int64_t worst = 0;
    // The index counts thousandths of a degree and moves by 7, which gives about 2.9 million
    // angles.
    for (int i = -10000000; i <= 10000000; i += 7) {
        const float deg = static_cast<float>(i) * 1e-3f;
        // The reduction is done in degrees, where fmod is exact, and only then multiplied by the
        // rounded pi / 180. Converting first would scale that rounding error up with the angle.
        // The argument is the float already rounded, so both sides work from the same angle.
        const double rad = std::fmod(static_cast<double>(deg), 360.0) * (3.14159265358979323846 / 180.0);
        const float refs[2] = {static_cast<float>(std::sin(rad)), static_cast<float>(std::cos(rad))};
        const float ours[2] = {SinDeg(deg), CosDeg(deg)};
        for (int k = 0; k < 2; ++k) {
            // Near zero a tiny gap is a huge number of floats: at -270 degrees the double cosine
            // is around 1e-16 instead of 0, which would count as hundreds of millions of ulps.
            if (std::fabs(ours[k] - refs[k]) < 1e-15f)
                continue; // the reference itself is off by ~1e-16 at zeros
            worst = std::max(worst, UlpDistance(ours[k], refs[k]));
        }
    }
    EXPECT_LE(worst, kMaxUlp);
}

TEST(DMath, SinCosGivesTheSameBitsAsSinAndCos) {
    eng::Random random(2);
    for (int i = 0; i < 100000; ++i) {
        // Even rounds draw angles of ordinary size, odd rounds raw bit patterns. The mask clears
        // the sign and the lowest exponent bit, so those are finite and not negative.
        const float x = i % 2 == 0 ? random.Range(-5000.0f, 5000.0f)
                                   : std::bit_cast<float>(random.NextUInt32() & 0x7F7FFFFFu);
        float s, c, sd, cd;
        SinCos(x, s, c);
        SinCosDeg(x, sd, cd);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(Sin(x))) << x;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(c), std::bit_cast<std::uint32_t>(Cos(x))) << x;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(sd), std::bit_cast<std::uint32_t>(SinDeg(x))) << x;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(cd), std::bit_cast<std::uint32_t>(CosDeg(x))) << x;
    }
}

TEST(DMath, DegreeOutputsMatchTheRadianFunctionsScaled) {
    // The results are computed while the table is built. The pair with y = -0 checks that the sign
    // of zero survives the scaling: it gives -180 where y = 0 gives 180.
    const struct {
        float got, want;
    } cases[] = {{Atan2Deg(1, 0), 90},
                 {Atan2Deg(0, -1), 180},
                 {Atan2Deg(-1, 0), -90},
                 {Atan2Deg(1, 1), 45},
                 {Atan2Deg(-0.0f, -1), -180},
                 {AcosDeg(-1), 180},
                 {AcosDeg(0.5f), 60},
                 {AsinDeg(-1), -90},
                 {AtanDeg(1), 45},
                 {AcosDeg(1), 0},
                 {TanDeg(45), 1},
                 {TanDeg(-45), -1}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.got, c.want);
    EXPECT_EQ(kPi, 3.14159265358979323846f);
    // Both factors are rounded, so their product is only held to the few ulps that EXPECT_FLOAT_EQ
    // allows.
    EXPECT_FLOAT_EQ(kDeg2Rad * kRad2Deg, 1.0f);
}

// The measurement behind the header's figures: every float, on all cores. About a minute per
// function, so only on request (BILLIARDS_EXHAUSTIVE_TRIG=1).
TEST(DMath, EveryFloatWithinOneUlpOfLibmWhenAskedFor) {
    // Only the presence of the variable counts, so even a value of 0 turns the run on.
    if (std::getenv("BILLIARDS_EXHAUSTIVE_TRIG") == nullptr)
        GTEST_SKIP() << "set BILLIARDS_EXHAUSTIVE_TRIG=1";
    struct Case {
        const char* name;
        float (*ours)(float);
        float (*libm)(float);
    } cases[] = {{"Sin", Sin, [](float x) { return std::sin(x); }},
                 {"Cos", Cos, [](float x) { return std::cos(x); }},
                 {"Tan", Tan, [](float x) { return std::tan(x); }},
                 {"Asin", Asin, [](float x) { return std::asin(x); }},
                 {"Acos", Acos, [](float x) { return std::acos(x); }},
                 {"Atan", Atan, [](float x) { return std::atan(x); }}};
    // hardware_concurrency may return 0 when the number is unknown, and at least one worker is
    // needed for the loop and for max_element below.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (const Case& c : cases) {
        std::vector<Sweep> results(threads);
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            // The worker number is captured by value because the loop goes on changing t while the
            // threads run. The references stay valid, as the threads are joined before anything
            // they name goes out of scope.
            workers.emplace_back([&, t] {
                // Each worker takes every threads-th pattern: with 8 threads, worker 3 takes 3,
                // 11, 19 and so on, which spreads slow ranges evenly. The counter is 64 bits wide
                // because a 32-bit one could not pass 0xFFFFFFFF and would wrap round for ever.
                for (std::uint64_t b = t; b <= 0xFFFFFFFFull; b += threads) {
                    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(b));
                    const float a = c.ours(x), r = c.libm(x);
                    const std::int64_t d =
                        std::isnan(a) || std::isnan(r)
                            ? (std::isnan(a) == std::isnan(r) ? 0 : std::numeric_limits<std::int64_t>::max())
                            : UlpDistance(a, r);
                    // A worker writes only to its own slot, so no lock is needed. The slots are
                    // read after the join.
                    if (d > results[t].maxUlp) results[t] = {d, x};
                }
            });
        }
        for (auto& w : workers)
            w.join();
        const Sweep worst =
            *std::max_element(results.begin(), results.end(),
                              [](const Sweep& a, const Sweep& b) { return a.maxUlp < b.maxUlp; });
        EXPECT_LE(worst.maxUlp, kMaxUlp) << c.name << " worst at " << worst.worstInput;
    }
}

} // namespace

// The root-free comparisons must answer as the root does, at the limit's edges above all:
// every float within a few thousand ulps of limit^2 and of the margins, for limits of the
// ball model (speeds) and for extremes.
TEST(DMath, SqrtComparisonsAnswerAsTheRootDoes) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const float limit : {0.0f, 1e-30f, 1e-16f, 0.15f, 3.0f, 50.0f, 60.0f, 1e15f, 1e20f, -1.0f}) {
        const float l2 = limit * limit;
        for (const float centre : {l2, l2 * 0.99f, l2 * 1.01f}) {
            float sq = centre;
            for (int k = 0; k < 4000; ++k)
                sq = std::nextafter(sq, -inf);
            for (int k = 0; k < 8000; ++k, sq = std::nextafter(sq, inf)) {
                ASSERT_EQ(eng::dmath::SqrtAtMost(sq, limit), std::sqrt(sq) <= limit) << sq << " " << limit;
                ASSERT_EQ(eng::dmath::SqrtBelow(sq, limit), std::sqrt(sq) < limit) << sq << " " << limit;
            }
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(eng::dmath::SqrtAtMost(nan, 3));
    EXPECT_FALSE(eng::dmath::SqrtBelow(nan, 3));
    EXPECT_FALSE(eng::dmath::SqrtAtMost(inf, 3));
    EXPECT_TRUE(eng::dmath::SqrtAtMost(0, 0));
    EXPECT_FALSE(eng::dmath::SqrtBelow(0, 0));
}
