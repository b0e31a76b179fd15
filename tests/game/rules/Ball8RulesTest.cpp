// The eight-ball rules as values, with no table: whose balls count, the classification of a
// shot from its facts, and the practice decision once the balls stopped.
#include "game/rules/Ball8Rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ball8::BALL_GROUP;
using End = ball8::PracticeOutcome::End;
// Contact lists mix ball numbers with this cushion marker in order of contact, so {12, C} reads as
// the 12 first and then a rail.
constexpr int C = ball8::kCushionEntry;

// These lists live at namespace scope because the case tables below bind references to them.
const std::vector<int> kSolids{1, 2, 3, 4, 5, 6, 7};
const std::vector<int> kStripes{9, 10, 11, 12, 13, 14, 15};
// An empty list stands for a cleared group, the state in which the 8 becomes the player's own
// ball.
const std::vector<int> kNone{};

// The group belongs to the local player even when strikerIsLocal is false; the rules then flip it,
// so SOLIDS with the opponent striking makes the stripes the striker's own.
ball8::Groups Groups(BALL_GROUP group, const std::vector<int>& solids = kSolids,
                     const std::vector<int>& stripes = kStripes, bool strikerIsLocal = true) {
    return {.local = group, .strikerIsLocal = strikerIsLocal, .solids = solids, .stripes = stripes};
}

TEST(Ball8Rules, ClassificationOfAShot) {
    struct Case {
        const char* name;
        BALL_GROUP group;
        // Rows vary the solids alone; the stripes keep the helper's full default, which is why the
        // cleared-group rows play SOLIDS.
        const std::vector<int>& solids;
        std::vector<int> cueHits, pocketed;
        bool anyRailed;
        CUSHION expected;
    } cases[] = {
        {"open table, the 8 first", BALL_GROUP::OPEN, kSolids, {8, C}, {}, true, CUSHION::BALL8_FOUL_HIT_8},
        {"solids, a stripe first",
         BALL_GROUP::SOLIDS,
         kSolids,
         {12, C},
         {},
         true,
         CUSHION::BALL8_FOUL_HIT_OTHER},
        {"stripes, a solid first",
         BALL_GROUP::STRIPES,
         kSolids,
         {3, C},
         {},
         true,
         CUSHION::BALL8_FOUL_HIT_OTHER},
        {"the 8 and the cue ball down, groups set",
         BALL_GROUP::SOLIDS,
         kSolids,
         {3, C},
         {8, 16},
         true,
         CUSHION::BALL8_IN_WHITE},
        {"the 8 down on an open table, cue ball too",
         BALL_GROUP::OPEN,
         kSolids,
         {3},
         {16, 8},
         true,
         CUSHION::BALL8_OPEN_IN_8},
        {"nothing touched", BALL_GROUP::SOLIDS, kSolids, {C, C}, {}, true, CUSHION::BALL8_FOUL_NOTHIT},
        {"no contact at all", BALL_GROUP::OPEN, kSolids, {}, {}, false, CUSHION::BALL8_FOUL_NOTHIT},
        {"a ball touched, no rail, nothing down",
         BALL_GROUP::SOLIDS,
         kSolids,
         {3},
         {},
         false,
         CUSHION::BALL8_FOUL_NOTHIT_CUSHION},
        {"the same shot pocketing an own ball", BALL_GROUP::SOLIDS, kSolids, {3}, {3}, false, CUSHION::NONE},
        {"the same shot pocketing the opponent's ball",
         BALL_GROUP::SOLIDS,
         kSolids,
         {3},
         {12},
         false,
         CUSHION::BALL8_FOUL_NOTHIT_CUSHION},
        {"open table, any ball down counts", BALL_GROUP::OPEN, kSolids, {12}, {12}, false, CUSHION::NONE},
        {"a legal shot with a rail", BALL_GROUP::SOLIDS, kSolids, {3, C}, {}, true, CUSHION::NONE},
        // The group cleared: the 8 is the player's own ball, so its clean pot is no foul.
        {"group cleared, the 8 potted cleanly", BALL_GROUP::SOLIDS, kNone, {8}, {8}, false, CUSHION::NONE},
        {"group cleared, the 8 first with a rail",
         BALL_GROUP::SOLIDS,
         kNone,
         {8, C},
         {},
         true,
         CUSHION::NONE},
        {"group cleared, the 8 first, no rail, nothing down",
         BALL_GROUP::SOLIDS,
         kNone,
         {8},
         {},
         false,
         CUSHION::BALL8_FOUL_NOTHIT_CUSHION},
    };
    for (const Case& c : cases) {
        ResultCheckCount limiter;
        limiter.Reset();
        // The rail flag is separate from the cue ball's contacts. {C, C} with the flag set is
        // still BALL8_FOUL_NOTHIT, because a rail does not make up for touching no ball.
        const ball8::ShotFacts facts{
            .cueHits = c.cueHits, .pocketed = c.pocketed, .anyBallRailed = c.anyRailed};
        // Limit 0 asks for the final, unlimited verdict. Without a rail, a legal first contact
        // needs a fitting pot: for solids, touching the 3 and pocketing it gives NONE, but
        // pocketing the 12 instead gives BALL8_FOUL_NOTHIT_CUSHION. On an open table the 12 is
        // enough.
        EXPECT_EQ(ball8::Classify(Groups(c.group, c.solids), facts, limiter, 0), c.expected) << c.name;
    }
}

TEST(Ball8Rules, LiveFoulsAreReportedOncePerShot) {
    ResultCheckCount limiter;
    limiter.Reset();
    const std::vector<int> hits{12, C};
    const ball8::ShotFacts facts{.cueHits = hits, .pocketed = {}, .anyBallRailed = true};
    const ball8::Groups g = Groups(BALL_GROUP::SOLIDS);
    // With limit 1 the first detection is reported and the repeat returns NONE, although the facts
    // have not changed.
    EXPECT_EQ(ball8::Classify(g, facts, limiter, 1), CUSHION::BALL8_FOUL_HIT_OTHER);
    EXPECT_EQ(ball8::Classify(g, facts, limiter, 1), CUSHION::NONE);
    EXPECT_EQ(ball8::Classify(g, facts, limiter, 0), CUSHION::BALL8_FOUL_HIT_OTHER) << "the final check";
}

TEST(Ball8Rules, GroupsOnTheOpponentsTurnAnswerForTheStriker) {
    const ball8::Groups mine = Groups(BALL_GROUP::SOLIDS);
    // The local group is still solids, but the opponent strikes, so the expected answers swap: the
    // 3 is not the striker's ball and the 12 is.
    const ball8::Groups theirs = Groups(BALL_GROUP::SOLIDS, kSolids, kStripes, false);
    EXPECT_TRUE(ball8::IsMyGroupBall(mine, 3));
    EXPECT_FALSE(ball8::IsMyGroupBall(mine, 12));
    EXPECT_FALSE(ball8::IsMyGroupBall(theirs, 3));
    EXPECT_TRUE(ball8::IsMyGroupBall(theirs, 12));
    // 16 is the cue ball and belongs to neither group.
    EXPECT_FALSE(ball8::IsMyGroupBall(mine, 16));
    EXPECT_FALSE(ball8::IsMyGroupBall(mine, 8)) << "solids left";
    EXPECT_TRUE(ball8::IsMyGroupBall(Groups(BALL_GROUP::SOLIDS, kNone), 8)) << "solids cleared";
    EXPECT_EQ(ball8::MyBalls(theirs).size(), kStripes.size());
}

TEST(Ball8Rules, PracticeDecision) {
    struct Case {
        const char* name;
        BALL_GROUP group;
        // One row passes a temporary vector {7}. Brace initialisation of an aggregate extends its
        // life to that of the cases array, so the reference stays valid in the loop; giving Case a
        // constructor would end that.
        const std::vector<int>& solids;
        // Pocketed comes before cueHits here, the reverse of the classification table: {3}, {1}
        // means the 3 went down and the cue ball touched the 1.
        std::vector<int> pocketed, cueHits;
        // Shot 1 is the break, where a pot leaves the table open; from shot 2 a pot can assign a
        // group.
        int shotCount;
        End end;
        // A nullopt means that this shot assigns nothing, not that the table is open.
        std::optional<BALL_GROUP> assigned;
    } cases[] = {
        {"the 3 on the break assigns nothing",
         BALL_GROUP::OPEN,
         kSolids,
         {3},
         {1},
         1,
         End::NONE,
         std::nullopt},
        {"the 3 on the next shot assigns solids",
         BALL_GROUP::OPEN,
         kSolids,
         {3, 12},
         {3},
         2,
         End::NONE,
         BALL_GROUP::SOLIDS},
        {"the 12 first assigns stripes",
         BALL_GROUP::OPEN,
         kSolids,
         {12, 3},
         {12},
         2,
         End::NONE,
         BALL_GROUP::STRIPES},
        {"the 8 on an open table", BALL_GROUP::OPEN, kSolids, {8}, {8}, 3, End::RESTART, std::nullopt},
        {"the 8 with own balls left", BALL_GROUP::SOLIDS, kSolids, {8}, {8}, 5, End::LOSE, std::nullopt},
        {"the 8 cleanly, group cleared", BALL_GROUP::SOLIDS, kNone, {8}, {8, C}, 9, End::WIN, std::nullopt},
        {"the 8 with the cue ball", BALL_GROUP::SOLIDS, kNone, {8, 16}, {8}, 9, End::LOSE, std::nullopt},
        {"the 8 with another ball", BALL_GROUP::SOLIDS, kNone, {12, 8}, {8}, 9, End::LOSE, std::nullopt},
        {"the 8 after touching the opponent's ball",
         BALL_GROUP::SOLIDS,
         kNone,
         {8},
         {12, 8},
         9,
         End::LOSE,
         std::nullopt},
        {"the last own ball and the 8 together",
         BALL_GROUP::SOLIDS,
         std::vector<int>{7},
         {7, 8},
         {7},
         9,
         End::LOSE,
         std::nullopt},
        {"the cue ball down", BALL_GROUP::SOLIDS, kSolids, {16}, {3}, 4, End::BALL_IN_HAND, std::nullopt},
    };
    for (const Case& c : cases) {
        // The groups are passed as they stood before the shot. With solids {7} and {7, 8} pocketed
        // the result is LOSE, so dropping the last own ball together with the 8 does not count as
        // clearing the group first.
        const ball8::PracticeOutcome o =
            ball8::JudgePractice(Groups(c.group, c.solids), c.pocketed, c.cueHits, c.shotCount);
        EXPECT_EQ(o.end, c.end) << c.name;
        EXPECT_EQ(o.group, c.assigned) << c.name;
        // The removed list may hold group balls but not the 8 or the cue ball, which are in
        // neither group.
        for (int b : o.removed)
            EXPECT_TRUE(b != 8 && b != 16) << c.name;
    }
}

} // namespace
