// The carom checks over contact lists: every case of three-cushion and four-ball, and the
// limiter that keeps live announcements to one per shot.
#include "game/rules/CaromScoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Values that appear in a contact list: four balls, and 255 for a cushion. The cue ball does not
// list itself, so W in a list means that yellow is the cue ball.
constexpr int W = 0, Y = 10, R = 20, R2 = 30, C = 255;

struct Case {
    // The name becomes the suffix of the googletest test name, so it must be unique within its
    // suite and use just letters, digits and underscores.
    std::string name;
    std::vector<int> hits;
    CUSHION expected;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// otherwise a failure would print raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Cushion3 : public testing::TestWithParam<Case> {};

TEST_P(Cushion3, ResultOfContactList) {
    EXPECT_EQ(carom::CheckCushion3(GetParam().hits), GetParam().expected);
}

// Cushions count up to the second object ball. {R, C, R, C, C, Y} scores because touching red
// again does not restart the count: 1 + 2 = 3. {R, C, C, Y, C} has two before yellow and gives
// NONE. A cushion before the first ball turns the score into a bank shot.
INSTANTIATE_TEST_SUITE_P(
    Lists, Cushion3,
    testing::Values(Case{"red_3c_yellow", {R, C, C, C, Y}, CUSHION::CUSHION},
                    Case{"c_red_2c_yellow", {C, R, C, C, Y}, CUSHION::BANKSHOT},
                    Case{"2c_red_c_yellow", {C, C, R, C, Y}, CUSHION::BANKSHOT},
                    Case{"3c_red_yellow", {C, C, C, R, Y}, CUSHION::BANKSHOT3},
                    Case{"4c_red_yellow", {C, C, C, C, R, Y}, CUSHION::BANKSHOT3},
                    Case{"red_2c_yellow_c", {R, C, C, Y, C}, CUSHION::NONE},
                    Case{"red_red_3c", {R, R, C, C, C}, CUSHION::NONE},
                    Case{"red_c_red_2c_yellow", {R, C, R, C, C, Y}, CUSHION::CUSHION},
                    Case{"yellow_cue_ball_white_first", {W, C, C, C, R}, CUSHION::CUSHION},
                    Case{"4c", {C, C, C, C}, CUSHION::FOUL}, Case{"empty", {}, CUSHION::FOUL},
                    Case{"one_ball_only", {R, C, C, C}, CUSHION::NONE},
                    Case{"after_second_ball_nothing_counts", {R, Y, C, C, C}, CUSHION::NONE}),
    [](const auto& p) { return p.param.name; });

class Ball4 : public testing::TestWithParam<Case> {};

TEST_P(Ball4, FinalResultOfContactList) {
    ResultCheckCount limiter;
    limiter.Reset();
    EXPECT_EQ(carom::CheckBall4(GetParam().hits, limiter, 0), GetParam().expected);
}

// The point needs both reds, so {R, C, R} gives NONE. Touching the other cue ball is a foul even
// after the point is made, as {R, R2, Y} shows. Cushions after the second red do not alter the
// kind of score.
INSTANTIATE_TEST_SUITE_P(
    Lists, Ball4,
    testing::Values(Case{"red_red2", {R, R2}, CUSHION::DIRECT},
                    Case{"red_c_red2", {R, C, R2}, CUSHION::ONE_CUSHION},
                    Case{"2c_red_red2", {C, C, R, R2}, CUSHION::TWO_CUSHION},
                    Case{"3c_red_red2", {C, C, C, R, R2}, CUSHION::BANKSHOT3},
                    Case{"c_red_2c_red2", {C, R, C, C, R2}, CUSHION::BANKSHOT},
                    Case{"red_3c_red2", {R, C, C, C, R2}, CUSHION::CUSHION},
                    Case{"red_red2_yellow", {R, R2, Y}, CUSHION::BALL4_FOUL_HIT_OTHER},
                    Case{"white_first_from_yellow", {W, R, R2}, CUSHION::BALL4_FOUL_HIT_OTHER},
                    Case{"2c", {C, C}, CUSHION::BALL4_FOUL}, Case{"empty", {}, CUSHION::BALL4_FOUL},
                    Case{"red_c_red", {R, C, R}, CUSHION::NONE},
                    Case{"red2_red_twice_then_cushions", {R2, R, R, C, C, C}, CUSHION::DIRECT}),
    [](const auto& p) { return p.param.name; });

TEST(ResultLimiter, LiveChecksReportEachCodeOncePerShot) {
    ResultCheckCount limiter;
    limiter.Reset();
    // Live four-ball checks as the contact list grows: the point is announced once, then NONE.
    EXPECT_EQ(carom::CheckBall4({R}, limiter, 1), CUSHION::NONE);
    EXPECT_EQ(carom::CheckBall4({R, R2}, limiter, 1), CUSHION::DIRECT);
    EXPECT_EQ(carom::CheckBall4({R, R2, C}, limiter, 1), CUSHION::NONE);
    // The final check (Limit 0) is not limited.
    EXPECT_EQ(carom::CheckBall4({R, R2, C}, limiter, 0), CUSHION::DIRECT);
    // A foul is limited on its own count.
    EXPECT_EQ(carom::CheckBall4({R, Y}, limiter, 1), CUSHION::BALL4_FOUL_HIT_OTHER);
    EXPECT_EQ(carom::CheckBall4({R, Y, C}, limiter, 1), CUSHION::NONE);
    // The suppressed repeat was counted too: two detections, one announcement.
    EXPECT_EQ(limiter.Count(CUSHION::BALL4_FOUL_HIT_OTHER), 2);
    // Reset (a new shot) re-arms every code.
    limiter.Reset();
    EXPECT_EQ(limiter.SetResult(CUSHION::DIRECT, 1), CUSHION::DIRECT);
    // This is the second count since the reset and 2 is still within the limit; the third call
    // exceeds it and gives NONE.
    EXPECT_EQ(limiter.SetResult(CUSHION::DIRECT, 2), CUSHION::DIRECT);
    EXPECT_EQ(limiter.SetResult(CUSHION::DIRECT, 2), CUSHION::NONE);
    // A limit of -1 passes the code through without counting it, so the count below stays 0.
    EXPECT_EQ(limiter.SetResult(CUSHION::FOUL, -1), CUSHION::FOUL);
    EXPECT_EQ(limiter.Count(CUSHION::FOUL), 0);
}

} // namespace
