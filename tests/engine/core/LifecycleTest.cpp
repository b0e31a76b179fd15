#include "engine/core/World.h"
#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Points at the running fixture's trace. TearDown clears it before the fixture's world is
// destroyed, so callbacks fired by that destruction are dropped.
std::vector<std::string>* g_Trace = nullptr;

void Trace(const std::string& s) {
    if (g_Trace) g_Trace->push_back(s);
}

struct Recorder : Behaviour {
    // Set through the AddComponentWith callback, which runs before Awake; that is why even the
    // first traced line carries the right name.
    std::string id = "r";
    void Awake() override { Trace(id + ".Awake"); }
    void OnEnable() override { Trace(id + ".OnEnable"); }
    void Start() override { Trace(id + ".Start"); }
    void FixedUpdate() override { Trace(id + ".FixedUpdate"); }
    void Update() override { Trace(id + ".Update"); }
    void LateUpdate() override { Trace(id + ".LateUpdate"); }
    void OnDisable() override { Trace(id + ".OnDisable"); }
    void OnDestroy() override { Trace(id + ".OnDestroy"); }
    void OnApplicationQuit() override { Trace(id + ".Quit"); }
};

struct FakePhysics : PhysicsSimulation {
    void Simulate(float) override { Trace("physics.step"); }
};

struct TraceFixture : ::testing::Test {
    std::vector<std::string> trace;
    World world;
    Headless headless{world};
    void SetUp() override { g_Trace = &trace; }
    void TearDown() override { g_Trace = nullptr; }
    // Empties the trace as it returns it, so each expectation sees only what happened since the
    // previous call.
    std::vector<std::string> Take() { return std::exchange(trace, {}); }
};

using Lifecycle = TraceFixture;

} // namespace

TEST_F(Lifecycle, FrameOrderIsExact) {
    FakePhysics physics;
    world.SetPhysics(&physics);
    // With this step a 0.02 s frame holds two physics steps and a 0.01 s frame holds one.
    Time::SetFixedDeltaTime(0.01f);
    auto* r = world.CreateObject("a")->AddComponentWith<Recorder>([](Recorder& x) { x.id = "a"; });
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

    // Each coroutine waits once and then ends, so its line can appear in the first frame only.
    struct TaskProbe : Behaviour {
        Task Fixed() {
            co_await WaitForFixedUpdate{};
            Trace("task.afterFixed");
        }
        Task Frame() {
            co_await NextFrame{};
            Trace("task.nextFrame");
        }
        Task End() {
            co_await WaitForEndOfFrame{};
            Trace("task.endOfFrame");
        }
    };
    auto* probe = world.CreateObject("probe")->AddComponent<TaskProbe>();
    probe->StartCoroutine(probe->Fixed());
    probe->StartCoroutine(probe->Frame());
    probe->StartCoroutine(probe->End());
    // A zero delay does not mean an immediate call: it still waits for the frame and runs between
    // Update and LateUpdate.
    r->Invoke("late", 0, [] { Trace("invoke"); });
    world.SetRenderHook([] { Trace("render"); });

    // A first frame long enough for two physics steps. Behaviours that have not started yet
    // get no physics-step call; the task waiting for a step still sees both.
    headless.Frame(0.02f);
    // The coroutine resumes after the first physics step, so the second step is followed directly
    // by Start.
    EXPECT_EQ(Take(), (std::vector<std::string>{"physics.step", "task.afterFixed", "physics.step", "a.Start",
                                                "a.Update", "task.nextFrame", "invoke", "a.LateUpdate",
                                                "render", "task.endOfFrame"}));
    headless.Frame(0.01f);
    // The recorder has started by now, so it gets FixedUpdate, just before the step. Start, the
    // coroutines and the invoke are spent.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "physics.step", "a.Update", "a.LateUpdate",
                                                "render"}));
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivationAndDisableEnableCycles) {
    Time::SetFixedDeltaTime(10); // no physics steps in these frames
    GameObject* go = world.CreateObject("b");
    go->SetActive(false);
    go->AddComponentWith<Recorder>([](Recorder& x) { x.id = "b"; });
    headless.Frame(0.016f);
    EXPECT_TRUE(Take().empty()) << "nothing runs on an inactive object, not even Awake";

    go->SetActive(true);
    // Activation runs Awake and OnEnable inside SetActive itself, with no frame needed, while
    // Start waits for the next frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
    headless.Frame(0.016f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.Start", "b.Update", "b.LateUpdate"}));

    auto* r = go->GetComponent<Recorder>();
    // These three calls each trace at once. Deactivating the object gives the same OnDisable as
    // disabling the component.
    r->SetEnabled(false);
    r->SetEnabled(true);
    go->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnDisable", "b.OnEnable", "b.OnDisable"}));
    go->SetActive(true);
    headless.Frame(0.016f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnEnable", "b.Update", "b.LateUpdate"}))
        << "Start runs once";
}

TEST_F(Lifecycle, ParentDeactivationReachesChildrenAndDestructionWaitsForFrameEnd) {
    GameObject* parent = world.CreateObject("p");
    GameObject* child = world.CreateObject("c", parent);
    child->AddComponentWith<Recorder>([](Recorder& x) { x.id = "c"; });
    // Discards the child's Awake and OnEnable lines so that the next check sees the deactivation
    // alone.
    Take();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child keeps its own active flag when the parent goes inactive, which lets it come back
    // once the parent is reactivated.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable"}));
    parent->SetActive(true);
    Take();

    Ref<GameObject> ref(parent);
    struct Killer : Behaviour {
        GameObject* victim = nullptr;
        // Destroy only schedules the removal, so the victim can still be queried on the next line.
        // The raw pointer is good for this one frame, and the test runs just one.
        void Update() override {
            gameObject()->world().Destroy(victim);
            Trace(victim->IsAlive() ? "victim alive during the frame" : "victim gone early");
        }
    };
    world.CreateObject("k")->AddComponentWith<Killer>([&](Killer& k) { k.victim = parent; });
    headless.Frame(0.016f);
    auto t = Take();
    EXPECT_NE(std::find(t.begin(), t.end(), "victim alive during the frame"), t.end());
    // The child is destroyed along with its parent, after everything else traced in the frame.
    EXPECT_EQ(t.back(), "c.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.WasDestroyed());
}

TEST_F(Lifecycle, DelayedDestructionAndQuit) {
    GameObject* go = world.CreateObject("d");
    go->AddComponentWith<Recorder>([](Recorder& x) { x.id = "d"; });
    Ref<GameObject> ref(go);
    world.Destroy(go, 0.5f);
    // 30 x 0.016 = 0.48 s, short of the 0.5 s delay; two more frames reach 0.512 s.
    headless.Frames(30, 0.016f); // 0.48 s
    EXPECT_TRUE(ref);
    headless.Frames(2, 0.016f);
    EXPECT_FALSE(ref);

    world.CreateObject("q")->AddComponentWith<Recorder>([](Recorder& x) { x.id = "q"; });
    Take();
    world.Quit();
    // The second call must add nothing, so OnApplicationQuit is delivered once.
    world.Quit();
    EXPECT_EQ(Take(), (std::vector<std::string>{"q.Quit"}));
}

TEST_F(Lifecycle, BuildDefersAwakeUntilEveryObjectExists) {
    struct Finder : Behaviour {
        bool sawOther = false;
        void Awake() override { sawOther = gameObject()->world().Find("second") != nullptr; }
    };
    Finder* f = nullptr;
    // Outside Build, Awake runs as soon as the component is added, and the first object would look
    // for the second before it existed.
    world.Build([&] {
        f = world.CreateObject("first")->AddComponent<Finder>();
        world.CreateObject("second");
        EXPECT_FALSE(f->awoken());
    });
    EXPECT_TRUE(f->awoken());
    EXPECT_TRUE(f->sawOther);
}

// A physics step calls only behaviours that have a FixedUpdate; those without one, and the
// removal of others, must not shift the calls onto the wrong behaviour.
TEST_F(Lifecycle, PhysicsStepsReachEveryFixedUpdateInOrderAcrossQuietAndDestroyedBehaviours) {
    struct Quiet : Behaviour {};
    Time::SetFixedDeltaTime(0.01f);
    const auto recorder = [&](const char* id) {
        return world.CreateObject(id)->AddComponentWith<Recorder>([&](Recorder& x) { x.id = id; });
    };
    recorder("a");
    world.CreateObject("q1")->AddComponent<Quiet>();
    recorder("b");
    world.CreateObject("q2")->AddComponent<Quiet>();
    recorder("c");
    headless.Frame(0.01f); // starts
    Take();
    const auto fixedCalls = [&] {
        std::vector<std::string> out;
        for (const std::string& s : Take())
            if (s.ends_with(".FixedUpdate")) out.push_back(s);
        return out;
    };
    headless.Frame(0.02f);
    EXPECT_EQ(fixedCalls(), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate",
                                                      "a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate"}));
    world.Destroy(world.Find("a"));
    world.Destroy(world.Find("q2"));
    headless.Frame(0.01f); // destroyed at its end
    Take();
    headless.Frame(0.02f);
    EXPECT_EQ(fixedCalls(),
              (std::vector<std::string>{"b.FixedUpdate", "c.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate"}));
    recorder("d");
    headless.Frame(0.01f); // d starts
    Take();
    headless.Frame(0.02f);
    EXPECT_EQ(fixedCalls(), (std::vector<std::string>{"b.FixedUpdate", "c.FixedUpdate", "d.FixedUpdate",
                                                      "b.FixedUpdate", "c.FixedUpdate", "d.FixedUpdate"}));
}

// The clock of frames run elsewhere (a shot simulated outside the world): AdvanceClock leaves
// the clock, bit for bit, and the phase of the physics steps where the same frames would, so
// the frames after it step as they would have.
TEST(AdvanceClock, LeavesTheClockAndTheStepPhaseAsTheFramesWould) {
    struct Counter : PhysicsSimulation {
        int steps = 0;
        void Simulate(float) override { ++steps; }
    };
    World a, b;
    Headless ha{a}, hb{b};
    Counter pa, pb;
    a.SetPhysics(&pa);
    b.SetPhysics(&pb);
    for (World* w : {&a, &b})
        w->time().fixedDeltaTime = 0.0038f;
    ha.Frames(7, 1.0f / 60); // somewhere in the step phase
    hb.Frames(7, 1.0f / 60);
    const int early = pb.steps;
    b.RestartFixedPhase();
    a.RestartFixedPhase();
    ha.Frames(301, 1.0f / 60);
    b.AdvanceClock(301, 1.0f / 60);
    const TimeState &ta = a.time(), &tb = b.time();
    EXPECT_EQ(std::memcmp(&ta.time, &tb.time, sizeof ta.time), 0);
    EXPECT_EQ(std::memcmp(&ta.fixedTime, &tb.fixedTime, sizeof ta.fixedTime), 0);
    EXPECT_EQ(ta.frameCount, tb.frameCount);
    EXPECT_EQ(ta.frameTime, tb.frameTime);
    const int before = pb.steps;
    EXPECT_EQ(before, early); // AdvanceClock runs no step
    const int stepsA = pa.steps;
    ha.Frames(50, 1.0f / 60);
    hb.Frames(50, 1.0f / 60);
    EXPECT_EQ(pa.steps - stepsA, pb.steps - before);
    EXPECT_EQ(std::memcmp(&a.time().fixedTime, &b.time().fixedTime, sizeof(double)), 0);
}
