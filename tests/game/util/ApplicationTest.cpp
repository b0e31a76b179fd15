/*
 * Checks the application settings object, the frame-rate overlay, the keep-alive holder, the scene
 * list and the quit component, each test in a small world of its own. The settings are read back
 * through static engine calls, while the components are reached through S() or the pointer from
 * their creation. Where time matters, Headless runs frames of a chosen length, so the measured
 * rates come out the same on every run.
 */
#include "game/util/DS_Application.h"
#include "game/util/DS_Fps.h"
#include "game/util/DS_KeepAlive.h"
#include "game/util/U_ApplicationQuit.h"
#include "game/util/U_SceneList.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

TEST(DS_Application, AppliesItsSettingsAndPlatformAnswersFollowTheBuild) {
    eng::World world;
    // The fields are filled in the setup callback because the settings are applied while the
    // component is being added: the checks below read them back without running a frame.
    auto* app = world.CreateObject("app")->AddComponentWith<DS_Application>([](DS_Application& a) {
        a.m_ForceAndroid = true;
        a.m_TargetFrameRate = 60;
    });
    EXPECT_EQ(DS_Application::S(), app);
    EXPECT_EQ(eng::AppSettings::targetFrameRate(), 60);
    EXPECT_EQ(eng::Screen::sleepTimeout(), eng::kSleepNeverSleep);
    EXPECT_TRUE(eng::AppSettings::runInBackground());
    EXPECT_EQ(app->m_IsDebug, eng::AppSettings::isDebugBuild());
    // Force flags survive only in a debug build.
    EXPECT_EQ(app->IsAndroid(), eng::AppSettings::isDebugBuild());
    EXPECT_FALSE(app->IsIOS());
    app->m_ForceRelease = true;
    EXPECT_FALSE(app->IsDebug());
    eng::Log::SetMinimumLevel(eng::LogLevel::Info); // a release build raised it

    eng::LogCapture log;
    // The toggle starts from the true checked above, so one call must give false and log that new
    // value.
    app->ToggleRunInBackground();
    EXPECT_FALSE(eng::AppSettings::runInBackground());
    EXPECT_TRUE(log.Contains("Run In Background : false"));
}

// A second settings object (its scene loaded again) stays inert: it applies nothing and
// takes nothing away, and its object, with whatever else is on it, lives on.
TEST(DS_Application, ASecondOneStaysInertAndKeepsItsObject) {
    eng::World world;
    eng::Headless headless(world);
    auto* app = world.CreateObject("app")->AddComponentWith<DS_Application>(
        [](DS_Application& a) { a.m_TargetFrameRate = 60; });
    eng::GameObject* holder = world.CreateObject("holder");
    struct Neighbour : eng::Behaviour {};
    eng::Ref<Neighbour> neighbour = holder->AddComponent<Neighbour>();
    // Held as Ref, like the neighbour, because a Ref tests false once its object is destroyed,
    // where a raw pointer would dangle.
    eng::Ref<DS_Application> dup =
        holder->AddComponentWith<DS_Application>([](DS_Application& a) { a.m_TargetFrameRate = 30; });
    // Two frames leave time for a deferred destruction to happen before the references are tested.
    headless.Frames(2, 0.01f);
    ASSERT_TRUE(dup) << "the duplicate itself stays";
    EXPECT_TRUE(dup->m_WillDestroy);
    EXPECT_TRUE(neighbour) << "so does its object";
    EXPECT_EQ(DS_Application::S(), app);
    EXPECT_EQ(eng::AppSettings::targetFrameRate(), 60) << "the duplicate applies nothing";
    world.Destroy(holder);
    headless.Frame(0.01f);
    EXPECT_EQ(DS_Application::S(), app) << "destroying the duplicate leaves the first registered";
}

TEST(DS_Fps, MeasuresRenderedFramesPerRealSecondAndAlternatesItsText) {
    eng::World world;
    eng::Headless headless(world);
    world.CreateObject("app")->AddComponent<DS_Application>()->m_ForceRelease = false;
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
    auto* fps = world.CreateObject("fps")->AddComponent<DS_Fps>();
    eng::Ref<DS_Fps> ref(fps);
    headless.Frames(2, 0.02f);
    if (!eng::AppSettings::isDebugBuild()) {
        EXPECT_FALSE(ref) << "a release build removes the overlay";
        return;
    }
    // Shown with three decimals, 0.0028 becomes the "0.003 fdt" expected below.
    eng::Time::SetFixedDeltaTime(0.0028f);
    // Frames of 0.02 s give 1 / 0.02 = 50 per second; 30 of them last 0.6 s.
    headless.Frames(30, 0.02f);
    EXPECT_EQ(fps->FramesPerSec, 50);
    std::string first = fps->Text();
    // 25 frames are another 0.5 s, after which the text has moved on by one.
    headless.Frames(25, 0.02f);
    std::string second = fps->Text();
    // The physics step first, then the frame rate, and so on in turn.
    EXPECT_EQ(first, "0.003 fdt");
    EXPECT_EQ(second, "50 fps");
    headless.Frames(25, 0.02f);
    EXPECT_EQ(fps->Text(), "0.003 fdt");
}

TEST(SceneUtilities, KeepAliveSceneListAndQuit) {
    eng::World world;
    world.RegisterScene("logo", [](eng::World& w) {
        auto* holder = w.CreateObject("Holder");
        holder->AddComponent<DS_KeepAlive>();
        w.CreateObject("child", holder);
    });
    world.RegisterScene("main", [](eng::World&) {});
    world.LoadScene("logo");
    DS_KeepAlive* keep = DS_KeepAlive::S();
    ASSERT_NE(keep, nullptr);
    // rfind with position 0 is a prefix test: the holder was created as "Holder" and has had a
    // suffix added to its name.
    EXPECT_EQ(keep->gameObject()->name().rfind("Holder_", 0), 0u);
    world.LoadScene("main");
    EXPECT_EQ(DS_KeepAlive::S(), keep) << "survives the load";
    world.LoadScene("logo"); // the scene's second holder destroys itself
    eng::Headless(world).Frame(0.01f);
    EXPECT_EQ(DS_KeepAlive::S(), keep);
    EXPECT_EQ(world.FindObjectsOfType<DS_KeepAlive>(true).size(), 1u);

    auto* list = U_SceneList::S();
    list->m_Scenes = {"logo", "main", "GAME_BASE"};
    EXPECT_TRUE(list->HasScene("GAME_BASE"));
    // Scene names are compared with case, unlike the channel names of DS_Sound.
    EXPECT_FALSE(list->HasScene("game_base"));

    EXPECT_FALSE(world.quitRequested());
    // No frame runs before the check, so the request has to be made while the component is being
    // added.
    world.CreateObject("quit")->AddComponent<U_ApplicationQuit>();
    EXPECT_TRUE(world.quitRequested());
}
