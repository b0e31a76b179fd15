// One frame of 1,000 behaviours with 1,000 suspended tasks: half waiting on scaled time,
// half on a predicate, as the game's table scene looks while the balls roll. Reports the
// heap allocations per frame as a counter (it should be zero).

#include "engine/core/World.h"
#include "engine/platform/Headless.h"

#include "tests/support/CountingNew.h"

#include <benchmark/benchmark.h>

namespace {

struct Worker : eng::Behaviour {
    int updates = 0;
    float value = 0;
    void Update() override {
        ++updates;
        value += 0.5f;
    }
    void LateUpdate() override { value *= 0.999f; }
};

eng::Task TimedLoop() {
    for (;;)
        co_await eng::WaitForSeconds(0.25f);
}

eng::Task PredicateLoop(const Worker* w) {
    for (;;)
        co_await eng::WaitUntil([w] { return w->updates % 97 == 0; });
}

void BM_Frame1000Behaviours1000Tasks(benchmark::State& state) {
    eng::World world;
    eng::Headless headless(world);
    std::vector<Worker*> workers;
    for (int i = 0; i < 1000; ++i)
        workers.push_back(world.CreateObject("w")->AddComponent<Worker>());
    for (int i = 0; i < 1000; ++i) {
        Worker* w = workers[static_cast<size_t>(i)];
        if (i % 2 == 0)
            w->StartCoroutine(TimedLoop());
        else
            w->StartCoroutine(PredicateLoop(w));
    }
    headless.Frames(10, 1.0f / 60); // starts done, wait lists at size
    long before = g_Allocations.load();
    long frames = 0;
    for (auto _ : state) {
        world.Step(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_Allocations.load() - before) / static_cast<double>(frames));
    state.counters["tasks"] = world.tasks().RunningCount();
}
BENCHMARK(BM_Frame1000Behaviours1000Tasks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
