// The stroke-to-rest simulation through the real U_Ball / U_Ball8 code on the real tables:
// (a) a full-power eight-ball break and (b) a typical three-cushion stroke, at the two fixed
// steps the game uses (0.0028 s high precision, 0.0038 s low), frames of 1/60 s. Counters:
// physics steps per shot and per second, heap allocations per physics step (operator new is
// counted from the stroke on), and the memory a table holds.

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/scenes/ShotSimulator.h"
#include "game/table/T_BallPosition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_News{0};
}

// GCC pairs the replaced operators with malloc/free on its own; the pairing is ours and right.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_News.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct Shot {
    GameType type;
    ShotSimulator::Stroke stroke;
};

// Full power straight into the rack from the head spot.
const Shot kBreak{GameType::PRACTICE_BALL8, {.angle = 90, .spin = {0, 0}, .power = 1, .cutFollow = 0.5f}};
// White from the right side spot with a little running side, at a bit over half power: a
// typical round-the-table stroke.
const Shot kThreeCushion{GameType::PRACTICE_WORLD_LARGE_CUSHION3,
                         {.angle = 62, .spin = {0.3f, 0.2f}, .power = 0.55f, .cutFollow = 0.5f}};

void RunShot(benchmark::State& state, const Shot& shot) {
    const float step = static_cast<float>(state.range(0)) / 10000.0f;
    ShotSimulator::Options options;
    options.type = shot.type;
    options.seed = 7;
    options.fixedStep = step;
    ShotSimulator sim(options);
    if (!sim.ok()) {
        state.SkipWithError("table not built");
        return;
    }
    long long steps = 0, allocations = 0, events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim.Rerack();
        state.ResumeTiming();
        const long long before = g_News.load();
        const ShotSimulator::Result r = sim.Shoot(shot.stroke);
        allocations += g_News.load() - before;
        steps += static_cast<long long>(r.steps);
        events += static_cast<long long>(r.events.size());
        benchmark::DoNotOptimize(r.balls.data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["steps_per_shot"] = static_cast<double>(steps) / n;
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["events_per_shot"] = static_cast<double>(events) / n;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["allocs_per_shot"] = static_cast<double>(allocations) / n;
    state.counters["table_bytes"] = static_cast<double>(sim.physics().MemoryBytes());
}

void BM_EightBallBreak(benchmark::State& state) {
    RunShot(state, kBreak);
}
void BM_ThreeCushionStroke(benchmark::State& state) {
    RunShot(state, kThreeCushion);
}

} // namespace

// The argument is the fixed step in 0.1 ms. The machine is shared: the minimum of the
// repetitions is reported beside the median.
double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
BENCHMARK(BM_EightBallBreak)
    ->Arg(28)
    ->Arg(38)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_ThreeCushionStroke)
    ->Arg(28)
    ->Arg(38)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Min);
BENCHMARK_MAIN();
