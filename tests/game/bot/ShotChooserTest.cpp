#include "game/bot/ShotChooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using bot::Discipline;
using bot::TableBall;
using bot::TableView;
using Group = ball8::BALL_GROUP;

std::vector<int> Numbers(const std::vector<TableBall>& balls) {
    std::vector<int> out;
    for (const auto& b : balls)
        out.push_back(b.number);
    std::sort(out.begin(), out.end());
    return out;
}

TableView Carom(Discipline d) {
    TableView t;
    t.discipline = d;
    t.cueBall = 0;
    t.balls = {{0, {-5, 0}, true}, {10, {5, 2}, true}, {20, {3, -3}, true}};
    if (d == Discipline::Ball4) t.balls.push_back({30, {8, 4}, true});
    return t;
}

// Eight-ball with the listed object balls on the table, the cue ball at the head spot.
TableView Pool(Group g, std::vector<int> on) {
    TableView t;
    t.discipline = Discipline::Ball8;
    t.cueBall = ball8::kCueBall;
    t.group = g;
    t.balls.push_back({ball8::kCueBall, {-7, 0}, true});
    for (int n = 1; n <= 15; ++n)
        t.balls.push_back({n, {static_cast<float>(n - 8), 3}, std::count(on.begin(), on.end(), n) > 0});
    t.pockets = {{{-14, 7}, {0, 7.3f}, {14, 7}, {-14, -7}, {0, -7.3f}, {14, -7}}};
    t.footSpot = {7, 0};
    return t;
}

TEST(ShotChooser, LegalTargets) {
    struct Case {
        const char* name;
        TableView table;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"three-cushion: both object balls", Carom(Discipline::Cushion3), {10, 20}},
        {"four-ball: the reds only", Carom(Discipline::Ball4), {20, 30}},
        {"eight-ball open: any but the 8", Pool(Group::OPEN, {1, 8, 12}), {1, 12}},
        {"eight-ball solids", Pool(Group::SOLIDS, {1, 3, 8, 12}), {1, 3}},
        {"eight-ball stripes", Pool(Group::STRIPES, {1, 8, 12, 15}), {12, 15}},
        {"eight-ball group cleared: the 8", Pool(Group::SOLIDS, {8, 12}), {8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numbers(bot::LegalTargets(c.table)), c.want) << c.name;
    TableView pocketed = Carom(Discipline::Cushion3);
    pocketed.balls[2].onTable = false;
    EXPECT_EQ(Numbers(bot::LegalTargets(pocketed)), std::vector<int>{10});
}

// The heading from the cue ball to a point, degrees (0 along +z, 90 along +x).
float Heading(eng::Vector2 from, eng::Vector2 to) {
    float h = std::atan2(to.x - from.x, to.y - from.y) * 57.2957795f;
    return h < 0 ? h + 360 : h;
}
float AngleBetween(float a, float b) {
    float d = std::fabs(a - b);
    return d > 180 ? 360 - d : d;
}

TEST(ShotChooser, StrokesAimAtALegalBall) {
    eng::Random random(7);
    const TableView t = Carom(Discipline::Ball4);
    for (int i = 0; i < 200; ++i) {
        const bot::Stroke s = bot::RandomStroke(t, random);
        ASSERT_GE(s.angle, 0);
        ASSERT_LT(s.angle, 360);
        ASSERT_GE(s.power, 0.35f);
        ASSERT_LE(s.power, 0.9f);
        ASSERT_LE(std::hypot(s.spin.x, s.spin.y), 1.0f);
        // Within a ball's width of a red (never the yellow, never wide of both).
        bool atRed = false;
        for (const TableBall& b : t.balls) {
            if (b.number != 20 && b.number != 30) continue;
            const float dist = std::hypot(b.at.x - t.balls[0].at.x, b.at.y - t.balls[0].at.y);
            const float span = std::atan(t.ballDiameter / dist) * 57.2957795f;
            atRed = atRed || AngleBetween(s.angle, Heading(t.balls[0].at, b.at)) <= span;
        }
        EXPECT_TRUE(atRed) << s.angle;
    }
    // The break goes hard at the apex of the rack.
    TableView brk = Pool(Group::OPEN, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    brk.breakShot = true;
    const bot::Stroke b = bot::RandomStroke(brk, random);
    EXPECT_LT(AngleBetween(b.angle, Heading({-7, 0}, brk.footSpot)), 0.51f);
    EXPECT_GE(b.power, 0.85f);
}

TEST(ShotChooser, TheJudgePicksTheFirstGoodOrTheBestWithinTheBudget) {
    const TableView t = Carom(Discipline::Cushion3);
    // The same seed gives the same candidates.
    eng::Random r1(3), r2(3);
    std::vector<bot::Stroke> candidates;
    for (int i = 0; i < 6; ++i)
        candidates.push_back(bot::RandomStroke(t, r1));
    const auto index = [&](const bot::Stroke& s) {
        return static_cast<int>(std::find(candidates.begin(), candidates.end(), s) - candidates.begin());
    };
    int calls = 0;
    // Good from the fourth candidate on: the fourth is taken, no more are tried.
    const bot::Stroke good = bot::ChooseStroke(
        t, r2,
        [&](const bot::Stroke& s) {
            ++calls;
            return bot::Trial{index(s) >= 3, 0};
        },
        6);
    EXPECT_EQ(index(good), 3);
    EXPECT_EQ(calls, 4);
    // None good: the best score of the budget's candidates, the first of equals.
    eng::Random r3(3);
    calls = 0;
    const int scores[] = {1, 5, 2, 5, 9, 0};
    const bot::Stroke best = bot::ChooseStroke(
        t, r3,
        [&](const bot::Stroke& s) {
            ++calls;
            return bot::Trial{false, scores[index(s)]};
        },
        4);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(index(best), 1);
}

} // namespace
