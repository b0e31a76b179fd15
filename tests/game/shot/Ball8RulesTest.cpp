// The eight-ball rules on the real table: the classification of a shot, whose balls count on
// the opponent's turn, and the practice rule step (groups, the 8, the cue ball, the undo).
#include "game/table/U_Ball8.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/Localization.h"
#include "game/hud/U_HUD.h"
#include "game/menus/U_Toast.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace eng;
using G = U_Ball8::BALL_GROUP;

namespace {

// Runs the rule code on a practice table started by the driver. Tests write contacts, pocketed
// balls and shot counts straight into the table's objects instead of playing the shots, except for
// the one that plays a break.
class EightBall : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on with
        // the null pointers below.
        ASSERT_TRUE(d.Start()) << d.error();
        // Starting leaves the cue ball in hand; closing that gives each test a table that accepts
        // a stroke.
        d.CloseBallInHand({0, 0, 5});
        b8 = U_Ball8::S();
        cue = d.cueBall();
        rack = T_BallPosition::S();
        b8->ResetAllVariables();
        // Two shots put the table past the break, so a pot can assign a group. Tests about the
        // break set their own count.
        b8->m_Ball8_ShotCount = 2;
    }
    // Clears the lists of all balls, not just the cue ball's, because a rail recorded by an object
    // ball also counts in the classification.
    void ClearContacts() {
        for (U_Ball* b : d.balls())
            b->m_HitInfo.clear();
    }
    // Declared before the driver, so it is constructed first and outlives the driver's teardown.
    practice_test::QuietLog quiet;
    PracticeDriver d{PracticeDriver::Options::For(GameType::PRACTICE_BALL8, 21)};
    U_Ball8* b8 = nullptr;
    U_Ball* cue = nullptr;
    T_BallPosition* rack = nullptr;
};

TEST_F(EightBall, ClassificationOfAShot) {
    constexpr int C = 255;
    struct Case {
        const char* name;
        G group;
        std::vector<int> cueHits, pocketed;
        // Gives an object ball a rail contact. The last row leaves this false and still expects
        // NONE, because the cue ball's own rail after the 11 is enough.
        bool objectRailed;
        CUSHION expected;
    } cases[] = {
        {"open table, the 8 first", G::OPEN, {8, C}, {}, true, CUSHION::BALL8_FOUL_HIT_8},
        {"solids, a stripe first", G::SOLIDS, {12, C}, {}, true, CUSHION::BALL8_FOUL_HIT_OTHER},
        {"stripes, a solid first", G::STRIPES, {3, C}, {}, true, CUSHION::BALL8_FOUL_HIT_OTHER},
        {"solids, the 8 first with solids left", G::SOLIDS, {8, C}, {}, true, CUSHION::BALL8_FOUL_HIT_8},
        {"the 8 and the cue ball down, groups set",
         G::SOLIDS,
         {3, C},
         {8, 16},
         true,
         CUSHION::BALL8_IN_WHITE},
        {"the 8 down on an open table", G::OPEN, {3, C}, {8}, true, CUSHION::BALL8_OPEN_IN_8},
        {"the 8 and the cue ball down on an open table",
         G::OPEN,
         {3},
         {16, 8},
         true,
         CUSHION::BALL8_OPEN_IN_8},
        {"the cue ball down", G::SOLIDS, {3, C}, {16}, true, CUSHION::BALL8_IN_WHITE},
        {"a ball touched, no rail, nothing down",
         G::SOLIDS,
         {3},
         {},
         false,
         CUSHION::BALL8_FOUL_NOTHIT_CUSHION},
        {"the same, pocketing an own ball", G::SOLIDS, {3}, {5}, false, CUSHION::NONE},
        {"the same, pocketing a stripe", G::SOLIDS, {3}, {12}, false, CUSHION::BALL8_FOUL_NOTHIT_CUSHION},
        {"open table, no rail, any ball down", G::OPEN, {3}, {12}, false, CUSHION::NONE},
        {"an object ball reached a rail", G::SOLIDS, {3}, {}, true, CUSHION::NONE},
        {"the cue ball touched nothing", G::SOLIDS, {}, {}, false, CUSHION::BALL8_FOUL_NOTHIT},
        {"only cushions, stripes", G::STRIPES, {C, C}, {}, false, CUSHION::BALL8_FOUL_NOTHIT},
        {"only cushions, solids", G::SOLIDS, {C, C}, {}, false, CUSHION::BALL8_FOUL_NOTHIT},
        {"a legal hit of an own ball", G::STRIPES, {11, C}, {}, false, CUSHION::NONE},
    };
    U_Ball* object = rack->m_Balls[0];
    for (const Case& c : cases) {
        // Clearing must come before the contacts are set, or it would wipe them; without it, an
        // object ball's rail from an earlier row would hide a missing-cushion foul.
        ClearContacts();
        b8->m_Ball8_Group = c.group;
        b8->m_InPocketBalls = c.pocketed;
        cue->m_HitInfo = c.cueHits;
        if (c.objectRailed) object->m_HitInfo = {255};
        EXPECT_EQ(b8->CheckBall8(*cue, 0), c.expected) << c.name;
    }
}

TEST_F(EightBall, LiveFoulsAreReportedOncePerShot) {
    b8->ShotReady();
    cue->m_HitInfo = {8};
    EXPECT_EQ(b8->CheckBall8(*cue, 1), CUSHION::BALL8_FOUL_HIT_8);
    // The list has grown, but the 8 is still the first ball touched, so the same foul is found
    // again and the limit suppresses it.
    cue->m_HitInfo = {8, 255, 3};
    EXPECT_EQ(b8->CheckBall8(*cue, 1), CUSHION::NONE);
    EXPECT_EQ(b8->CheckBall8(*cue, 0), CUSHION::BALL8_FOUL_HIT_8) << "the final check is not limited";
}

TEST_F(EightBall, WhoseBallsOnTheOpponentsTurn) {
    U_State* s = d.state();
    b8->m_Ball8_Group = G::SOLIDS;
    // The lists are deliberately short. The 12 is missing from the stripes below, yet it still
    // answers as a stripe, so membership goes by ball number; the lists decide when the 8 becomes
    // an own ball.
    b8->m_Ball8_Solids = {2, 3};
    b8->m_Ball8_Stripes = {9};
    struct Case {
        bool practice, myTurn;
        int ball;
        bool mine;
    } cases[] = {
        {true, true, 3, true},    {true, true, 12, false},  {true, true, 16, false}, {true, true, 8, false},
        {false, true, 3, true},   {false, false, 3, false}, // the opponent's turn: answers for the opponent
        {false, false, 12, true}, {false, false, 8, false},
    };
    for (const Case& c : cases) {
        s->m_SingleGame = c.practice;
        s->m_MyTurn = c.myTurn;
        EXPECT_EQ(b8->IsMyGroupBall(c.ball), c.mine) << c.practice << c.myTurn << " " << c.ball;
    }
    // Set again rather than left to whatever the last row used, since the next checks depend on
    // the opponent being at the table.
    s->m_SingleGame = false;
    s->m_MyTurn = false;
    EXPECT_EQ(b8->GetMyBalls_Ball8(), std::vector<int>{9});
    b8->m_Ball8_Stripes.clear();
    EXPECT_TRUE(b8->IsMyGroupBall(8)) << "the opponent has cleared the stripes";
    // Puts the shared state back to a practice game before the driver is torn down.
    s->m_SingleGame = true;
    s->m_MyTurn = true;
}

TEST_F(EightBall, GroupsComeWithTheFirstPotAfterTheBreak) {
    b8->m_Ball8_ShotCount = 1; // the break
    b8->m_InPocketBalls = {3, 12};
    // The rule step works across frames, so its results are read after the driver has advanced a
    // little.
    b8->Proc_SinglePlay();
    d.Frames(2);
    EXPECT_EQ(b8->m_Ball8_Group, G::OPEN) << "pocketing on the break assigns no group";
    // Balls potted on the break leave their lists although no group is assigned.
    EXPECT_EQ(std::count(b8->m_Ball8_Solids.begin(), b8->m_Ball8_Solids.end(), 3), 0);
    EXPECT_EQ(std::count(b8->m_Ball8_Stripes.begin(), b8->m_Ball8_Stripes.end(), 12), 0);

    b8->m_Ball8_ShotCount = 2;
    b8->m_InPocketBalls = {5};
    b8->Proc_SinglePlay();
    d.Frames(2);
    EXPECT_EQ(b8->m_Ball8_Group, G::SOLIDS);
    // The 3 went on the break and the 5 now, which leaves five solids.
    EXPECT_EQ(b8->m_Ball8_Solids, (std::vector<int>{1, 2, 4, 6, 7}));
}

TEST_F(EightBall, TheEightWithOwnBallsLeftLosesAndRacksAgainTwoSecondsLater) {
    b8->m_Ball8_Group = G::STRIPES;
    b8->m_InPocketBalls = {8};
    // Filled so that the empty check after the new rack proves that the list was cleared.
    b8->m_InPocketBallsTotal = {10, 8};
    b8->m_Ball8_ShotCount = 9;
    b8->Proc_SinglePlay();
    d.Frames(1);
    U_Toast* toast = U_Toast::S();
    ASSERT_TRUE(toast->m_Show);
    EXPECT_EQ(toast->m_Msg->text(), Localization::Get("YOU_LOSE"));
    // The predicate is never true, so this simply runs the clock. 1.9 s stops just short of the
    // two-second wait and the further 0.2 s crosses it.
    d.RunUntil([] { return false; }, 1.9f);
    EXPECT_EQ(b8->m_Ball8_ShotCount, 9) << "not yet";
    d.RunUntil([] { return false; }, 0.2f);
    EXPECT_EQ(b8->m_Ball8_ShotCount, 0) << "racked again";
    EXPECT_EQ(b8->m_Ball8_Group, G::OPEN);
    EXPECT_TRUE(b8->m_InPocketBallsTotal.empty());
    EXPECT_TRUE(d.state()->m_CanShot && d.state()->m_StrokeReady);
    EXPECT_TRUE(d.BallInHand()) << "the new rack starts with the cue ball in hand";
}

TEST_F(EightBall, TheEightAfterTheGroupWins) {
    struct Case {
        std::vector<int> pocketed;
        std::vector<int> cueHits;
        const char* message;
    } cases[] = {
        {{8}, {8, 255}, "YOU_WIN"},
        {{8, 16}, {8}, "YOU_LOSE"}, // with the cue ball
        {{12, 8}, {8}, "YOU_LOSE"}, // with another ball
        {{8}, {12, 8}, "YOU_LOSE"}, // after touching an opponent's ball
    };
    for (const Case& c : cases) {
        // Each row starts from reset rules, since the row before ended in a new rack. The solids
        // are then emptied to make the 8 the player's own ball.
        b8->ResetAllVariables();
        b8->m_Ball8_ShotCount = 5;
        b8->m_Ball8_Group = G::SOLIDS;
        b8->m_Ball8_Solids.clear();
        b8->m_InPocketBalls = c.pocketed;
        cue->m_HitInfo = c.cueHits;
        b8->Proc_SinglePlay();
        d.Frames(1);
        EXPECT_EQ(U_Toast::S()->m_Msg->text(), Localization::Get(c.message)) << c.message;
        d.RunUntil([] { return false; }, 2.2f);
        // A win and a loss both end in a new rack, which sets the shot count back to 0.
        EXPECT_EQ(b8->m_Ball8_ShotCount, 0) << c.message;
        // Lets the toast disappear before the next row raises its own.
        d.RunUntil([] { return !U_Toast::IsShow(); }, 3);
    }
}

TEST_F(EightBall, CueBallDownGivesBallInHandAtTheCentre) {
    b8->m_Ball8_Group = G::SOLIDS;
    // The rule step has to bring the ball back: it is expected to be active again later, and at
    // the centre rather than where SetUp left it.
    cue->gameObject()->SetActive(false); // it fell
    b8->m_InPocketBalls = {16};
    b8->Proc_SinglePlay();
    d.RunUntil([] { return false; }, 1.9f);
    EXPECT_FALSE(d.BallInHand());
    d.RunUntil([] { return false; }, 0.2f);
    EXPECT_TRUE(d.BallInHand());
    EXPECT_TRUE(cue->IsActive());
    Vector3 p = cue->transform()->position();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    // A foul with the cue ball does not cost the player the assigned group.
    EXPECT_EQ(b8->m_Ball8_Group, G::SOLIDS);
}

TEST_F(EightBall, UndoRestoresTheOpenTableAndThePocketedList) {
    b8->m_InPocketBallsTotal = {13};
    b8->m_Ball8_Stripes = {9, 10, 11, 12, 14, 15};
    // The snapshot must be taken before the shot's results are written below, because this is the
    // state that the undo returns to: the 13 down and the table open.
    b8->Backup_InPocketBalls();
    // The shot pockets the 3 and assigns solids.
    b8->m_InPocketBalls = {3};
    b8->m_InPocketBallsTotal = {13, 3};
    b8->Proc_SinglePlay();
    d.Frames(2);
    // Makes sure the shot did change the group, so the undo has something to reverse.
    ASSERT_EQ(b8->m_Ball8_Group, G::SOLIDS);
    d.state()->RestoreBallPosition();
    EXPECT_EQ(b8->m_Ball8_Group, G::OPEN);
    EXPECT_EQ(b8->m_InPocketBallsTotal, std::vector<int>{13});
    EXPECT_EQ(b8->m_Ball8_Solids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The 13 stays out because it fell before the snapshot, while the 3 is back among the solids.
    EXPECT_EQ(b8->m_Ball8_Stripes, (std::vector<int>{9, 10, 11, 12, 14, 15}));
}

} // namespace

namespace {

// While the rule step waits before a restart or ball in hand, neither a stroke nor the undo
// may slip in: the undo would be overridden by what the step does two seconds later.
TEST_F(EightBall, NoStrokeAndNoUndoWhileTheRuleStepDecides) {
    struct Case {
        const char* name;
        std::vector<int> pocketed;
    } cases[] = {{"the cue ball down", {16}}, {"the 8 too early", {8}}};
    for (const Case& c : cases) {
        // The second row begins after the first one's ball in hand was closed, so wait until the
        // table is ready again.
        ASSERT_TRUE(d.RunUntil([&] { return d.Ready(); }, 5)) << c.name;
        b8->m_Ball8_Group = G::SOLIDS;
        b8->m_Ball8_ShotCount = 5;
        b8->m_InPocketBalls = c.pocketed;
        const Vector3 before = cue->transform()->position();
        // Goes through the turn change instead of calling the rule step directly, because the test
        // is about the state's stroke lock while that step runs.
        d.state()->ProcNextTurn();
        d.Frames(2);
        EXPECT_TRUE(b8->IsRuleStepRunning()) << c.name;
        EXPECT_FALSE(d.state()->m_CanShot) << c.name;
        d.TapButton("Pivot_RT/Btn_BallReset");
        EXPECT_FALSE(d.state()->m_CanShot) << c.name << ": the undo was refused";
        d.TapButton("Pivot_Bottom/Btn_Shot");
        // Tries the cue directly as well as through the button, so that a disabled button alone
        // would not satisfy the test.
        U_Cue::S()->Shot(0, false);
        d.Frames(2);
        EXPECT_LT((cue->transform()->position() - before).Magnitude(), 1e-4f) << c.name << ": no stroke";
        // Three seconds leaves room for the two-second wait in either row.
        d.RunUntil([&] { return !b8->IsRuleStepRunning(); }, 3);
        EXPECT_TRUE(d.state()->m_CanShot) << c.name << ": the table takes a stroke again";
        // Both outcomes finish with ball in hand, one after the foul and one on the new rack.
        EXPECT_TRUE(d.BallInHand()) << c.name;
        d.CloseBallInHand({0, 0, 5});
    }
}

// The undo of the break gives back a table before the break: the replayed break assigns no
// group, and ball in hand keeps its head-string limit.
TEST_F(EightBall, UndoingTheBreakMakesTheNextStrokeTheBreakAgain) {
    // Zero means that no shot has been played, so the stroke below counts as shot 1, the break.
    b8->m_Ball8_ShotCount = 0;
    ASSERT_TRUE(d.Play({.m_Angle = 90, .m_Spin = {}, .m_Power = 0.9f, .m_CutFollow = 0.5f}).m_Closed);
    // A break that drops the 8 or the cue ball starts the waiting rule step, and the undo is
    // refused until that has ended.
    d.RunUntil([&] { return !b8->IsRuleStepRunning(); }, 3);
    EXPECT_EQ(b8->m_Ball8_ShotCount, 1);
    ASSERT_TRUE(d.TapButton("Pivot_RT/Btn_BallReset"));
    // Back at 0, the next stroke is counted as shot 1 again and so follows the rules of the break.
    EXPECT_EQ(b8->m_Ball8_ShotCount, 0);
}

} // namespace
