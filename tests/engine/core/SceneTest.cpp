/*
 * Checks the life of scenes: registering a builder under a name, loading it in place of the old
 * scene or next to it, and finding its objects by path, tag or type. A load asked for between
 * frames takes effect before the call returns, while one asked for inside a frame waits for the
 * frame's end. Objects marked with DontDestroyOnLoad outlive the loads, which the tests use to
 * keep a component they read afterwards.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {
struct Marker : Behaviour {
    int destroyed = 0;
    // Points to a count outside the component, because the component is gone by the time the test
    // reads it. Null means nothing is counted.
    int* counter = nullptr;
    void OnDestroy() override {
        if (counter) ++*counter;
    }
};
struct Holder : Behaviour {};
} // namespace

TEST(Scene, LoadInPlaceAdditiveKeepAliveAndFindByPath) {
    World world;
    Headless headless(world);
    int destroyed = 0;
    world.RegisterScene("main", [&](World& w) {
        GameObject* root = w.CreateObject("UI Root");
        GameObject* pivot = w.CreateObject("Pivot", root);
        GameObject* bg = w.CreateObject("bg", pivot);
        w.CreateObject("text", bg)->AddComponentWith<Marker>([&](Marker& m) { m.counter = &destroyed; });
    });
    world.RegisterScene("GAME_BASE", [](World& w) { w.CreateObject("table"); });
    world.RegisterScene("map", [](World& w) { w.CreateObject("bottom")->SetTag("Respawn"); });

    GameObject* keeper = world.CreateObject("state");
    keeper->AddComponent<Holder>();
    world.DontDestroyOnLoad(keeper);

    ASSERT_TRUE(world.LoadScene("main"));
    EXPECT_EQ(world.ActiveSceneName(), "main");
    GameObject* root = world.Find("UI Root");
    ASSERT_NE(root, nullptr);
    GameObject* text = root->Find("Pivot/bg/text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->name(), "text");
    EXPECT_EQ(world.Find("UI Root/Pivot/bg/text"), text);
    EXPECT_EQ(root->Find("Pivot/missing"), nullptr);
    EXPECT_EQ(text->scene(), "main");

    ASSERT_TRUE(world.LoadScene("GAME_BASE"));
    // The marker sits three levels below the root, so this count shows that the load destroyed the
    // whole tree, and did so before returning.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(world.Find("UI Root"), nullptr);
    ASSERT_TRUE(world.LoadSceneAdditive("map"));
    EXPECT_EQ(world.ActiveSceneName(), "GAME_BASE");
    EXPECT_TRUE(world.IsSceneLoaded("map"));
    EXPECT_NE(world.FindWithTag("Respawn"), nullptr);
    EXPECT_NE(world.FindObjectOfType<Holder>(), nullptr) << "kept alive across loads";

    LogCapture log;
    // An unknown name makes the load fail before anything is torn down, so the active scene stays
    // as it was.
    EXPECT_FALSE(world.LoadScene("nowhere"));
    EXPECT_TRUE(log.Contains("nowhere"));
    EXPECT_EQ(world.ActiveSceneName(), "GAME_BASE");
}

TEST(Scene, LoadAskedDuringAFrameHappensAtItsEnd) {
    World world;
    Headless headless(world);
    world.RegisterScene("a", [](World& w) { w.CreateObject("in-a"); });
    world.RegisterScene("b", [](World& w) { w.CreateObject("in-b"); });
    world.LoadScene("a");
    struct Loader : Behaviour {
        bool sawA = false;
        void Update() override {
            gameObject()->world().LoadScene("b");
            // The lookup comes after the load request in the same Update, so finding the old
            // object proves that the switch was put off.
            sawA = gameObject()->world().Find("in-a") != nullptr;
        }
    };
    GameObject* holder = world.CreateObject("loader");
    // Without this the switch to "b" would destroy the loader, and the read of sawA after the
    // frame would go through a dangling pointer.
    world.DontDestroyOnLoad(holder);
    auto* loader = holder->AddComponent<Loader>();
    headless.Frame(0.016f);
    EXPECT_TRUE(loader->sawA);
    EXPECT_EQ(world.ActiveSceneName(), "b");
    EXPECT_NE(world.Find("in-b"), nullptr);
    EXPECT_EQ(world.Find("in-a"), nullptr);
}

TEST(Scene, FindObjectOfTypeSeesOnlyActiveObjects) {
    World world;
    GameObject* go = world.CreateObject("h");
    auto* h = go->AddComponent<Holder>();
    EXPECT_EQ(world.FindObjectOfType<Holder>(), h);
    go->SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Holder>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Holder>(true), h);
}
