// Cost of the engine's deterministic trigonometry next to the platform's libm, and of the
// rotation and random helpers built on it.

#include "engine/math/DMath.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The fixed seed gives the same values on every call for a given range, so runs can be compared.
// The length is a power of two, which lets callers wrap an index with & 4095 instead of a
// division.
std::vector<float> Inputs(float lo, float hi) {
    eng::Random random(1);
    std::vector<float> v(4096);
    for (float& f : v)
        f = random.Range(lo, hi);
    return v;
}

// F is a template argument, so the function to call is fixed at compile time and no pointer is
// loaded in the loop. The inputs are drawn before timing starts.
template <float (*F)(float)> void Unary(benchmark::State& state, float lo, float hi) {
    const auto in = Inputs(lo, hi);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(in[i++ & 4095]));
    }
}

// Wrapping std::sin gives Unary a plain float(float) function and selects the float overload.
float LibmSin(float x) {
    return std::sin(x);
}
float LibmAtan(float x) {
    return std::atan(x);
}

void Sin(benchmark::State& s) {
    Unary<eng::dmath::Sin>(s, -60, 60);
}
void LibSin(benchmark::State& s) {
    Unary<LibmSin>(s, -60, 60);
}
void SinDeg(benchmark::State& s) {
    // In degrees, 3000 is a little over eight full turns, so most inputs need reducing to one
    // turn.
    Unary<eng::dmath::SinDeg>(s, -3000, 3000);
}
void Acos(benchmark::State& s) {
    Unary<eng::dmath::Acos>(s, -1, 1);
}
void Atan(benchmark::State& s) {
    Unary<eng::dmath::Atan>(s, -50, 50);
}
void LibAtan(benchmark::State& s) {
    Unary<LibmAtan>(s, -50, 50);
}

void Atan2(benchmark::State& state) {
    const auto y = Inputs(-50, 50);
    const auto x = Inputs(-40, 40);
    std::size_t i = 0;
    for (auto _ : state) {
        // Both arrays start from the same seed, so a shared index would pair draws from the same
        // position. The stride of 7 avoids that for nearly all i (i = 1 pairs y[1] with x[7]), and
        // being odd it still visits every x.
        benchmark::DoNotOptimize(eng::dmath::Atan2(y[i & 4095], x[(i * 7) & 4095]));
        ++i;
    }
}

void LibAtan2(benchmark::State& state) {
    const auto y = Inputs(-50, 50);
    const auto x = Inputs(-40, 40);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::atan2(y[i & 4095], x[(i * 7) & 4095]));
        ++i;
    }
}

void QuaternionEuler(benchmark::State& state) {
    const auto a = Inputs(-360, 360);
    std::size_t i = 0;
    for (auto _ : state) {
        // The three angles are neighbouring entries, each wrapped separately: i = 4095 reads
        // entries 4095, 0 and 1.
        benchmark::DoNotOptimize(eng::Quaternion::Euler(a[i & 4095], a[(i + 1) & 4095], a[(i + 2) & 4095]));
        ++i;
    }
}

void QuaternionSlerp(benchmark::State& state) {
    const eng::Quaternion a = eng::Quaternion::Euler(10, 20, 30);
    const eng::Quaternion b = eng::Quaternion::Euler(-40, 100, 5);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eng::Quaternion::Slerp(a, b, t));
        // The test comes after the call, so each sweep passes one t just above 1 to Slerp before
        // going back to 0.
        t = t > 1 ? 0 : t + 0.001f;
    }
}

void RandomNextFloat(benchmark::State& state) {
    eng::Random random(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(random.NextFloat());
}

BENCHMARK(Sin);
BENCHMARK(LibSin);
BENCHMARK(SinDeg);
BENCHMARK(Acos);
BENCHMARK(Atan);
BENCHMARK(LibAtan);
BENCHMARK(Atan2);
BENCHMARK(LibAtan2);
BENCHMARK(QuaternionEuler);
BENCHMARK(QuaternionSlerp);
BENCHMARK(RandomNextFloat);

} // namespace

BENCHMARK_MAIN();
