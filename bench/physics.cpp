// Strokes to rest on the real tables, frames of 1/60 s, through ShotSimulator (the simulation
// core and the write-back to the objects, or the ball objects' own frames) and through the
// core alone,
// with strokes from the seeded stroke set that the fixture test pins (game/scenes/StrokeSet),
// so no iteration repeats the one before:
// - BM_EightBallBreak: a full-power break from the head spot into a fresh rack each time (the
//   racks of the set's breaks), at the two fixed steps (0.0028 s high precision, 0.0038 s low);
// - BM_ThreeCushionStroke: the set's three-cushion strokes from placed balls;
// - BM_StrokesToRest: throughput for bots and checks, independent strokes (the set's stroke
//   parameters) from one mid-game position of eight-ball and of three-cushion, one simulator
//   per thread and nothing shared between them, on one thread and on three;
// - BM_Core*: the same through SimCore::Simulate alone (inputs taken off the table at rest
//   outside the timer; the break also with every frame's poses kept, as a table that shows the
//   stroke has the core play it), and strokes to rest per second on one and on six threads,
//   each with its own core over a table and a start state only it reads.
// Counters: physics steps per shot, nanoseconds per moving ball per step, heap allocations per
// step, the physics world's own bytes and the heap a whole simulated table holds.

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/scenes/StrokeSet.h"
#include "game/table/SimCore.h"
#include "game/table/T_BallPosition.h"
#include "tests/support/CountingNew.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

// The set's seed, as the fixture test has it.
constexpr std::uint32_t kSeed = 20261224;

std::unique_ptr<ShotSimulator> Make(GameType type, float step, bool objectPath = false) {
    ShotSimulator::Options options;
    options.type = type;
    options.seed = 7;
    options.fixedStep = step;
    options.objectPath = objectPath;
    return std::make_unique<ShotSimulator>(options);
}

// Heap bytes in use (what a table holds is the difference around making one).
double HeapBytes() {
    return static_cast<double>(mallinfo2().uordblks);
}

struct Tally {
    long long steps = 0, moving = 0, allocations = 0, shots = 0;
    double seconds = 0;
    void Add(ShotSimulator& sim, const ShotSimulator::Result& r, long long allocs, double s) {
        steps += static_cast<long long>(r.steps);
        allocations += allocs;
        seconds += s;
        ++shots;
        (void)sim;
    }
};

// Plays one stroke with the timer running only for the stroke itself.
template <class SetUp>
void Timed(benchmark::State& state, ShotSimulator& sim, Tally& t, const ShotSimulator::Stroke& stroke,
           SetUp&& setUp) {
    state.PauseTiming();
    setUp();
    state.ResumeTiming();
    const long allocs0 = g_Allocations.load();
    const auto t0 = std::chrono::steady_clock::now();
    const ShotSimulator::Result r = sim.Shoot(stroke);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.Add(sim, r, g_Allocations.load() - allocs0, s);
    t.moving += static_cast<long long>(r.movingBallSteps);
    benchmark::DoNotOptimize(r.balls.data());
}

void Report(benchmark::State& state, const Tally& t, ShotSimulator& sim, double tableBytes) {
    const double shots = static_cast<double>(t.shots);
    state.counters["steps_per_shot"] = static_cast<double>(t.steps) / shots;
    state.counters["moving_balls_per_step"] = static_cast<double>(t.moving) / static_cast<double>(t.steps);
    state.counters["ns_per_moving_ball_step"] = t.seconds * 1e9 / static_cast<double>(t.moving);
    state.counters["allocs_per_step"] = static_cast<double>(t.allocations) / static_cast<double>(t.steps);
    state.counters["physics_bytes"] = static_cast<double>(sim.physics().MemoryBytes());
    state.counters["table_heap_bytes"] = tableBytes;
}

void BM_EightBallBreak(benchmark::State& state) {
    const float step = static_cast<float>(state.range(0)) / 10000.0f;
    const double heap0 = HeapBytes();
    auto sim = Make(GameType::PRACTICE_BALL8, step, state.range(1) != 0);
    const double tableBytes = HeapBytes() - heap0;
    if (!sim->ok()) return state.SkipWithError("table not built");
    std::vector<std::uint32_t> racks;
    for (const SetStroke& s : MakeStrokeSet(GameType::PRACTICE_BALL8, 400, kSeed))
        if (s.balls.empty()) racks.push_back(s.rackSeed);
    const ShotSimulator::Stroke full{.angle = 90, .spin = {0, 0}, .power = 1, .cutFollow = 0.5f};
    Tally t;
    size_t next = 0;
    for (auto _ : state) {
        const std::uint32_t rack = racks[next++ % racks.size()];
        Timed(state, *sim, t, full, [&] { sim->Rerack(rack); });
    }
    Report(state, t, *sim, tableBytes);
}

void BM_ThreeCushionStroke(benchmark::State& state) {
    const float step = static_cast<float>(state.range(0)) / 10000.0f;
    const double heap0 = HeapBytes();
    auto sim = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3, step, state.range(1) != 0);
    const double tableBytes = HeapBytes() - heap0;
    if (!sim->ok()) return state.SkipWithError("table not built");
    std::vector<SetStroke> strokes;
    for (SetStroke& s : MakeStrokeSet(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 400, kSeed))
        if (!s.balls.empty()) strokes.push_back(std::move(s));
    Tally t;
    size_t next = 0;
    for (auto _ : state) {
        const SetStroke& s = strokes[next++ % strokes.size()];
        Timed(state, *sim, t, s.stroke, [&] { sim->PlaceBalls(s.balls); });
    }
    Report(state, t, *sim, tableBytes);
}

// A mid-game eight-ball table (the cue ball, the eight and five of each group... less a few
// pocketed) and a three-cushion position.
const std::vector<std::pair<int, eng::Vector2>> kMidGameEight{
    {16, {-4.0f, 1.0f}}, {8, {5.5f, -2.0f}}, {1, {2.0f, 3.0f}},    {3, {-6.0f, -3.5f}}, {6, {7.5f, 1.5f}},
    {9, {0.5f, -1.0f}},  {11, {3.5f, 0.8f}}, {12, {-2.0f, -4.0f}}, {14, {8.0f, 3.8f}}};
const std::vector<std::pair<int, eng::Vector2>> kThreeCushion{
    {0, {-6.0f, -2.0f}}, {10, {3.0f, 1.0f}}, {20, {5.0f, -2.5f}}};

void StrokesToRest(benchmark::State& state, GameType type,
                   const std::vector<std::pair<int, eng::Vector2>>& balls) {
    // Everything this thread touches is its own: the simulator (world, physics, behaviours,
    // the singletons' registrations and the localization tables, which are per thread) and
    // the list of strokes. The tables are built one at a time all the same (they read the
    // data files).
    static std::mutex building;
    std::unique_ptr<ShotSimulator> sim;
    {
        const std::lock_guard<std::mutex> lock(building);
        sim = Make(type, 0.0028f);
    }
    if (!sim->ok()) return state.SkipWithError("table not built");
    std::vector<ShotSimulator::Stroke> strokes;
    for (const SetStroke& s :
         MakeStrokeSet(type, 400, kSeed + static_cast<std::uint32_t>(state.thread_index())))
        if (!s.balls.empty()) strokes.push_back(s.stroke);
    Tally t;
    size_t next = 0;
    for (auto _ : state)
        Timed(state, *sim, t, strokes[next++ % strokes.size()], [&] { sim->PlaceBalls(balls); });
    state.counters["strokes_per_s"] =
        benchmark::Counter(static_cast<double>(t.shots), benchmark::Counter::kIsRate);
    state.counters["steps_per_shot"] = benchmark::Counter(
        static_cast<double>(t.steps) / static_cast<double>(t.shots), benchmark::Counter::kAvgThreads);
}

void BM_StrokesToRest_EightBallMidGame(benchmark::State& state) {
    StrokesToRest(state, GameType::PRACTICE_BALL8, kMidGameEight);
}
void BM_StrokesToRest_ThreeCushion(benchmark::State& state) {
    StrokesToRest(state, GameType::PRACTICE_WORLD_LARGE_CUSHION3, kThreeCushion);
}

// --- The simulation core alone (game/table/SimCore.h): the same strokes, the core's inputs
// taken off the table at rest outside the timer, the timer on SimCore::Simulate only.

struct CoreTally {
    long long steps = 0, moving = 0, shots = 0;
    double seconds = 0;
};

void CoreTimed(benchmark::State& state, ShotSimulator& sim, SimCore& core, SimOutcome& out, CoreTally& t,
               const ShotSimulator::Stroke& stroke, bool frames = false) {
    SimState in;
    SimStroke s;
    if (!sim.PrepareCore(stroke, in, s)) return state.SkipWithError("stroke not playable");
    s.recordFrames = frames; // every ball's pose per frame, as the table scene shows a stroke
    const SimTable& table = sim.Table();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    core.Simulate(in, table, s, out);
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    t.seconds += sec;
    t.steps += static_cast<long long>(out.steps);
    t.moving += static_cast<long long>(out.movingBallSteps);
    ++t.shots;
    benchmark::DoNotOptimize(out.state.balls.data());
    // Back to the objects, so the next stroke's table is set up as the simulator's own are.
    ShotSimulator::Result applied;
    sim.ApplyCore(in, out, applied);
    sim.rack().StopAllBalls();
    sim.rack().SleepAllBalls();
}

// What one simulated table holds for the core: its geometry, the balls' state (in and out) and
// the scratch space.
double CoreTableBytes(ShotSimulator& sim, const SimCore& core, const SimOutcome& out) {
    const SimTable& t = sim.Table();
    double bytes = sizeof(SimTable) + static_cast<double>(core.MemoryBytes());
    for (const SimTable::Static& st : t.statics)
        bytes += sizeof st + static_cast<double>(st.holes.capacity() * sizeof(st.holes[0]));
    bytes += static_cast<double>((t.cellStart.capacity() + t.cellItems.capacity() + t.planes.capacity()) *
                                 sizeof(int));
    for (const SimBall& b : out.state.balls)
        bytes += 2 * (sizeof b + static_cast<double>(b.hitInfo.capacity() * sizeof(int)));
    return bytes;
}

void CoreReport(benchmark::State& state, const CoreTally& t, double bytes) {
    const double shots = static_cast<double>(t.shots);
    state.counters["steps_per_shot"] = static_cast<double>(t.steps) / shots;
    state.counters["moving_balls_per_step"] = static_cast<double>(t.moving) / static_cast<double>(t.steps);
    state.counters["ns_per_moving_ball_step"] = t.seconds * 1e9 / static_cast<double>(t.moving);
    state.counters["core_table_bytes"] = bytes;
}

void BM_CoreEightBallBreak(benchmark::State& state) {
    const float step = static_cast<float>(state.range(0)) / 10000.0f;
    auto sim = Make(GameType::PRACTICE_BALL8, step);
    if (!sim->ok()) return state.SkipWithError("table not built");
    std::vector<std::uint32_t> racks;
    for (const SetStroke& s : MakeStrokeSet(GameType::PRACTICE_BALL8, 400, kSeed))
        if (s.balls.empty()) racks.push_back(s.rackSeed);
    const ShotSimulator::Stroke full{.angle = 90, .spin = {0, 0}, .power = 1, .cutFollow = 0.5f};
    SimCore core;
    SimOutcome out;
    CoreTally t;
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim->Rerack(racks[next++ % racks.size()]);
        CoreTimed(state, *sim, core, out, t, full, state.range(1) != 0);
        state.ResumeTiming();
    }
    CoreReport(state, t, CoreTableBytes(*sim, core, out));
}

void BM_CoreThreeCushionStroke(benchmark::State& state) {
    const float step = static_cast<float>(state.range(0)) / 10000.0f;
    auto sim = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3, step);
    if (!sim->ok()) return state.SkipWithError("table not built");
    std::vector<SetStroke> strokes;
    for (SetStroke& s : MakeStrokeSet(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 400, kSeed))
        if (!s.balls.empty()) strokes.push_back(std::move(s));
    SimCore core;
    SimOutcome out;
    CoreTally t;
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const SetStroke& s = strokes[next++ % strokes.size()];
        sim->PlaceBalls(s.balls);
        CoreTimed(state, *sim, core, out, t, s.stroke);
        state.ResumeTiming();
    }
    CoreReport(state, t, CoreTableBytes(*sim, core, out));
}

// Throughput of the core for bots and checks: independent strokes from one position, each
// thread with its own core and outcome over one table and one start state that it only reads
// (made on the thread), so no thread touches another's memory while the strokes run.
void CoreStrokesToRest(benchmark::State& state, GameType type,
                       const std::vector<std::pair<int, eng::Vector2>>& balls) {
    static std::mutex building;
    SimTable table;
    SimState start;
    std::vector<SimStroke> strokes;
    {
        const std::lock_guard<std::mutex> lock(building);
        auto sim = Make(type, 0.0028f);
        if (!sim->ok()) return state.SkipWithError("table not built");
        sim->PlaceBalls(balls);
        for (const SetStroke& s :
             MakeStrokeSet(type, 400, kSeed + static_cast<std::uint32_t>(state.thread_index()))) {
            if (s.balls.empty()) continue;
            SimStroke stroke;
            if (!sim->PrepareCore(s.stroke, start, stroke)) continue;
            strokes.push_back(stroke);
        }
        table = sim->Table();
    }
    SimCore core;
    SimOutcome out;
    long long shots = 0, steps = 0;
    size_t next = 0;
    for (auto _ : state) {
        core.Simulate(start, table, strokes[next++ % strokes.size()], out);
        steps += static_cast<long long>(out.steps);
        ++shots;
        benchmark::DoNotOptimize(out.state.balls.data());
    }
    state.counters["strokes_per_s"] =
        benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kIsRate);
    state.counters["steps_per_shot"] = benchmark::Counter(
        static_cast<double>(steps) / static_cast<double>(shots), benchmark::Counter::kAvgThreads);
}

void BM_CoreStrokesToRest_EightBallMidGame(benchmark::State& state) {
    CoreStrokesToRest(state, GameType::PRACTICE_BALL8, kMidGameEight);
}
void BM_CoreStrokesToRest_ThreeCushion(benchmark::State& state) {
    CoreStrokesToRest(state, GameType::PRACTICE_WORLD_LARGE_CUSHION3, kThreeCushion);
}

} // namespace

// The first argument is the fixed step in 0.1 ms; the second, for the strokes through
// ShotSimulator, 1 plays them through the ball objects' own frames (the path before the core)
// and 0 through the core with the write-back. The machine is shared: the minimum of the
// repetitions is reported beside the median.
double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
BENCHMARK(BM_EightBallBreak)
    ->Args({28, 0})
    ->Args({38, 0})
    ->Args({28, 1})
    ->Args({38, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_ThreeCushionStroke)
    ->Args({28, 0})
    ->Args({38, 0})
    ->Args({28, 1})
    ->Args({38, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Min);
// Strokes per second: the rate counter sums over the threads (wall-clock time).
BENCHMARK(BM_StrokesToRest_EightBallMidGame)
    ->Threads(1)
    ->Threads(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StrokesToRest_ThreeCushion)
    ->Threads(1)
    ->Threads(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// The second argument 1: with the frames' poses kept, what the table scene's stroke costs.
BENCHMARK(BM_CoreEightBallBreak)
    ->Args({28, 0})
    ->Args({38, 0})
    ->Args({28, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_CoreThreeCushionStroke)
    ->Arg(28)
    ->Arg(38)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_CoreStrokesToRest_EightBallMidGame)
    ->Threads(1)
    ->Threads(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CoreStrokesToRest_ThreeCushion)
    ->Threads(1)
    ->Threads(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
