/*
 * Drives tweens on a headless world with simulated time and checks the values they write to a
 * transform or widget. Nothing moves until a Play call. After that, each headless.Advance carries
 * the tween on in small steps, and onFinished reports the end of a play.
 */
#include "engine/ui/Tweens.h"

#include "engine/core/Time.h"
#include "engine/platform/Headless.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

using eng::Vector3;

namespace {
// One object moving from x = 0 to x = 100 in one second, so x reads directly as the percentage
// played. The members depend on each other in declaration order: the world first, then the
// headless driver and the object, then the tween on it.
struct TweenRig {
    eng::World world;
    eng::Headless headless{world};
    eng::GameObject* obj = world.CreateObject("Pivot");
    eng::TweenPosition* tween = obj->AddComponentWith<eng::TweenPosition>([](eng::TweenPosition& t) {
        t.from = {0, 0, 0};
        t.to = {100, 0, 0};
        t.duration = 1;
    });
    int finished = 0;
    TweenRig() {
        // The handler captures this, so a rig has to stay where it was constructed.
        tween->onFinished.Add([this] { ++finished; });
    }
    float x() const { return obj->transform()->localPosition().x; }
    void Run(float seconds) { headless.Advance(seconds, 0.1f); }
};
} // namespace

TEST(Tween, DoesNotPlayUntilAsked) {
    TweenRig r;
    r.Run(2);
    EXPECT_FALSE(r.tween->isPlaying());
    EXPECT_EQ(r.finished, 0);
}

TEST(Tween, PlaysEitherWayFromWhereItIsAndFinishesOncePerPlay) {
    struct Step {
        // Only "run" uses seconds; the other actions take effect at once. x and finished are the
        // values expected right after the step, and finished is a running total.
        const char* action; // "fwd", "rev", "reset", "run"
        float seconds;
        float x;
        int finished;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the reverse case, 0.3 s reaches 30, turning round leaves x at 30, 0.2 s brings it to 10,
    // and the next 0.2 s stops at 0 instead of -10. Only that end counts, because the forward play
    // was interrupted.
    const Case cases[] = {
        {"forward to the end",
         {{"fwd", 0, 0, 0}, {"run", 0.5f, 50, 0}, {"run", 0.6f, 100, 1}, {"run", 1, 100, 1}}},
        {"reverse half-way back",
         {{"fwd", 0, 0, 0},
          {"run", 0.3f, 30, 0},
          {"rev", 0, 30, 0},
          {"run", 0.2f, 10, 0},
          {"run", 0.2f, 0, 1}}},
        {"forward, back, forward: three plays",
         {{"fwd", 0, 0, 0},
          {"run", 1.1f, 100, 1},
          {"rev", 0, 100, 1},
          {"run", 1.1f, 0, 2},
          {"fwd", 0, 0, 2},
          {"run", 1.1f, 100, 3}}},
        {"reset puts it at the start and stops it",
         {{"fwd", 0, 0, 0}, {"run", 0.5f, 50, 0}, {"reset", 0, 0, 0}, {"run", 1, 0, 0}}},
        {"play at the end finishes again",
         {{"fwd", 0, 0, 0}, {"run", 1.1f, 100, 1}, {"fwd", 0, 100, 1}, {"run", 0.1f, 100, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenRig r;
        for (const Step& s : c.steps) {
            std::string a = s.action;
            if (a == "fwd")
                r.tween->PlayForward();
            else if (a == "rev")
                r.tween->PlayReverse();
            else if (a == "reset")
                r.tween->ResetToBeginning();
            else
                r.Run(s.seconds);
            EXPECT_NEAR(r.x(), s.x, 1e-3) << a << " " << s.seconds;
            EXPECT_EQ(r.finished, s.finished) << a << " " << s.seconds;
        }
    }
}

TEST(Tween, LoopsNeverFinishAndRealTimeIgnoresTheTimeScale) {
    TweenRig r;
    r.tween->style = eng::Tween::Style::PingPong;
    r.tween->PlayForward();
    // With a duration of 1 s, x reaches 100 after the first second and is back at 50 after another
    // half.
    r.Run(1.5f);
    EXPECT_NEAR(r.x(), 50, 1e-3) << "on its way back";
    r.Run(3);
    EXPECT_EQ(r.finished, 0);
    EXPECT_TRUE(r.tween->isPlaying());

    TweenRig paused;
    eng::Time::SetTimeScale(0);
    paused.tween->PlayForward();
    paused.Run(0.5f);
    EXPECT_NEAR(paused.x(), 50, 1e-3) << "menus animate while the game is paused";
    // Until here the tween ran on real time by default. Now it follows the scale of 0, so it stays
    // at 50 although half its duration is left.
    paused.tween->ignoreTimeScale = false;
    paused.Run(0.5f);
    EXPECT_NEAR(paused.x(), 50, 1e-3);
}

TEST(Tween, DelayAndAlphaAndScale) {
    eng::World world;
    eng::Headless headless(world);
    eng::GameObject* g = world.CreateObject("back");
    auto* w = g->AddComponent<eng::Widget>();
    auto* alpha = g->AddComponent<eng::TweenAlpha>();
    alpha->from = 0;
    alpha->to = 0.8f;
    alpha->duration = 0.5f;
    alpha->delay = 0.25f;
    auto* scale = g->AddComponent<eng::TweenScale>();
    scale->from = {0.5f, 0.5f, 1};
    scale->to = {1, 1, 1};
    scale->duration = 0.5f;
    alpha->PlayForward();
    scale->PlayForward();
    // This uses up exactly the alpha's delay, while the scale, which has none, is half-way: 0.5 +
    // 0.5 * 0.5 = 0.75.
    headless.Advance(0.25f, 0.05f);
    EXPECT_NEAR(w->alpha(), 0, 1e-4) << "still in its delay";
    EXPECT_NEAR(g->transform()->localScale().x, 0.75f, 1e-4);
    headless.Advance(0.25f, 0.05f);
    // Half of the 0.5 s duration has passed since the delay ended, so alpha is half of 0.8.
    EXPECT_NEAR(w->alpha(), 0.4f, 1e-4);
    headless.Advance(1, 0.05f);
    EXPECT_NEAR(w->alpha(), 0.8f, 1e-6);
    // Compared exactly: a finished tween has to land on its end value without rounding error.
    EXPECT_EQ(g->transform()->localScale(), (Vector3{1, 1, 1}));

    auto* tint = g->AddComponent<eng::TweenColor>();
    tint->from = eng::Color::white();
    tint->to = eng::Color(1, 0, 0, 1);
    tint->duration = 0.5f;
    tint->PlayForward();
    headless.Advance(0.25f, 0.05f);
    // Half-way from white to red, green has dropped from 1 to 0.5 while red is 1 at both ends.
    EXPECT_NEAR(w->color.g, 0.5f, 1e-4);
    EXPECT_NEAR(w->color.r, 1, 1e-6);
}
