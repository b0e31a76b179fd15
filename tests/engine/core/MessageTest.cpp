/*
 * Checks how behaviours are reached by name, both through messages sent at once and through calls
 * scheduled for later. Awake registers the handlers, so the component is added before anything is
 * sent, and the handlers only store a value or bump a counter that the tests then read. Scheduled
 * calls go through the same handlers, but they come due only as headless frames move time on.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {
struct Cue : Behaviour {
    float angle = 0;
    int selected = 0;
    int hidden = 0;
    void Awake() override {
        OnMessage("SetAngle", [this](const MessageArg& a) { angle = std::get<float>(a); });
        OnMessage("SelectBall", [this](const MessageArg&) { ++selected; });
        OnMessage("HideCue", [this](const MessageArg&) { ++hidden; });
    }
};
struct Other : Behaviour {
    int selected = 0;
    void Awake() override {
        OnMessage("SelectBall", [this](const MessageArg&) { ++selected; });
    }
};
} // namespace

TEST(Messages, ReachEveryBehaviourOfTheObjectAndAMissingReceiverIsNoError) {
    World world;
    GameObject* go = world.CreateObject("cue");
    auto* cue = go->AddComponent<Cue>();
    auto* other = go->AddComponent<Other>();
    LogCapture log;
    go->SendMessage("SetAngle", 42.5f);
    go->SendMessage("SelectBall");
    go->SendMessage("LookAtNearBall");
    EXPECT_FLOAT_EQ(cue->angle, 42.5f);
    EXPECT_EQ(cue->selected, 1);
    EXPECT_EQ(other->selected, 1);
    EXPECT_TRUE(log.Entries().empty());
    go->SetActive(false);
    go->SendMessage("SelectBall");
    EXPECT_EQ(cue->selected, 1) << "an inactive object gets no messages";
}

TEST(Messages, DelayedCallsByNameFireOnceCancelAndRepeat) {
    World world;
    Headless headless(world);
    auto* cue = world.CreateObject("cue")->AddComponent<Cue>();
    cue->Invoke("HideCue", 0.5f);
    EXPECT_TRUE(cue->IsInvoking("HideCue"));
    // Four frames make 0.4 s, short of the 0.5 s delay. Two more make 0.6 s, well past it, so
    // rounding in the summed frame times cannot decide the result.
    headless.Frames(4, 0.1f);
    EXPECT_EQ(cue->hidden, 0);
    headless.Frames(2, 0.1f);
    EXPECT_EQ(cue->hidden, 1);
    EXPECT_FALSE(cue->IsInvoking("HideCue"));

    cue->Invoke("HideCue", 0.3f);
    cue->CancelInvoke("HideCue");
    headless.Frames(5, 0.1f);
    EXPECT_EQ(cue->hidden, 1);

    int ticks = 0;
    cue->InvokeRepeating("tick", 0.2f, 0.2f, [&] { ++ticks; });
    headless.Frames(10, 0.1f); // 1.0 s: at 0.2, 0.4, 0.6, 0.8, 1.0
    EXPECT_EQ(ticks, 5);
    cue->CancelInvoke();
    headless.Frames(5, 0.1f);
    EXPECT_EQ(ticks, 5);

    // Delayed calls keep running while the object is inactive and die with it.
    cue->Invoke("HideCue", 0.1f);
    cue->gameObject()->SetActive(false);
    headless.Frames(2, 0.1f);
    EXPECT_EQ(cue->hidden, 2);
    // The 0.8 s that follow the destruction run past this call's due time, so a call that outlived
    // its object would hit ADD_FAILURE.
    cue->Invoke("HideCue", 0.5f, [] { ADD_FAILURE() << "ran after destruction"; });
    world.Destroy(cue->gameObject());
    headless.Frames(8, 0.1f);

    LogCapture log;
    auto* plain = world.CreateObject("plain")->AddComponent<Other>();
    // Other has no handler for this name. SendMessage passes over that in silence, while a delayed
    // call logs the name.
    plain->Invoke("Nothing", 0);
    headless.Frame(0.1f);
    EXPECT_TRUE(log.Contains("Nothing"));
}
