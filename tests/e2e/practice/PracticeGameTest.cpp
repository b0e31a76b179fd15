// Whole practice games played through the real objects: the turn flags at every step, the
// result codes against the contact lists, the statistics, the undo and the eight-ball game to
// its end with its restart.
#include "../../game/PracticeTestSupport.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"
#include "game/hud/U_HUD.h"
#include "game/rules/CaromScoring.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace eng;

namespace {

// The flags of a table waiting for the player's stroke.
void ExpectReadyFlags(U_State* s, const std::string& where) {
    // These checks are not fatal: a wrong flag is reported together with `where`, and the
    // remaining flags are still checked.
    EXPECT_TRUE(s->m_StrokeReady) << where;
    EXPECT_TRUE(s->m_CanShot) << where;
    EXPECT_TRUE(s->m_MyTurn && s->m_oMyTurn && s->IsMyTurn()) << where;
    EXPECT_TRUE(s->m_SingleGame && !s->m_NetworkGamePlaying) << where;
    EXPECT_FALSE(s->m_BallRecReplay) << where;
}

// Takes a snapshot in the order of d.balls(), so two snapshots can be compared index by index.
std::vector<Vector3> Positions(PracticeDriver& d) {
    std::vector<Vector3> out;
    for (U_Ball* b : d.balls())
        out.push_back(b->transform()->position());
    return out;
}

// One run of the carom test: the table to play on and how many strokes to play.
struct CaromCase {
    GameType type;
    int shots;
};

class CaromGame : public testing::TestWithParam<CaromCase> {};

// Keeps its own inning and point count beside the game's and compares the two after each stroke.
// The expected result code is recomputed from the recorded contacts, not taken from the game.
TEST_P(CaromGame, TurnsFlagsResultsAndStatistics) {
    practice_test::QuietLog quiet;
    PracticeDriver d(PracticeDriver::Options::For(GetParam().type, 17));
    ASSERT_TRUE(d.Start()) << d.error();
    U_State* s = d.state();
    U_HUD* hud = U_HUD::S();
    U_Cue* cue = U_Cue::S();
    eng::Random random(17);
    int inning = 1, points = 0, scored = 0;
    // Selects the rule that recomputes the result below: the four-ball check or the three-cushion
    // check.
    bool four = T_BallPosition::IsBall4();
    for (int n = 1; n <= GetParam().shots; ++n) {
        std::string at = "shot " + std::to_string(n);
        ExpectReadyFlags(s, at + ", before");
        PracticeDriver::Stroke stroke = d.SuggestStroke(random);
        // The stroke's own frame: the flags drop as soon as the ball is struck.
        int judged = cue->m_ResultCount;
        // The check runs once, in the first frame where m_StrokeReady is down while the result
        // count still equals `judged`, so before the shot is judged. `seen` lives inside the
        // closure, which is why the lambda is mutable.
        d.world().AddFrameHook([&, seen = false]() mutable {
            if (!seen && cue->m_ResultCount == judged && !s->m_StrokeReady) {
                seen = true;
                EXPECT_FALSE(s->m_CanShot) << at;
                EXPECT_TRUE(s->IsMyTurn()) << at;
            }
        });
        PracticeDriver::Shot shot = d.Play(stroke);
        // Fatal, because everything below reads the record of a finished shot.
        ASSERT_TRUE(shot.m_Struck && shot.m_Closed) << at;
        ExpectReadyFlags(s, at + ", after");
        EXPECT_EQ(shot.m_CueBall, 0) << "practice always strikes the white ball";
        // The judged code is the check of the contact list the cue ball recorded.
        ResultCheckCount limiter;
        // The limiter is passed into CheckBall4, so each shot gets a fresh one. The three-cushion
        // check does not use it.
        limiter.Reset();
        CUSHION expected =
            four ? carom::CheckBall4(shot.m_CueHits, limiter, 0) : carom::CheckCushion3(shot.m_CueHits);
        EXPECT_EQ(shot.m_Result, expected) << at;
        // Only a positive code scores. Zero and the negative codes end the inning.
        bool point = static_cast<int>(shot.m_Result) > 0;
        // Computed before `inning` moves on, so the divisor is the inning the shot was played in.
        // A miss in inning 1 gives 0/1 = "0.00"; a point in inning 2 gives 1/2 = "0.50"; a second
        // point there gives 2/2 = "1.00".
        std::string average = eng::Format("{0:F2}", {static_cast<double>(points + (point ? 1 : 0)) / inning});
        if (point) {
            ++points;
            ++scored;
        } else {
            // A point keeps the player in the same inning, a miss opens the next. The game is
            // expected to show the new number as soon as the shot has closed.
            ++inning;
        }
        EXPECT_EQ(shot.m_Inning, inning) << at;
        EXPECT_EQ(shot.m_Points, points) << at;
        EXPECT_EQ(shot.m_Average, average) << at;
        EXPECT_EQ(hud->m_Single_Inning->text(), std::to_string(inning)) << at;
    }
    std::printf("%s: %d shots, %d points\n", GameTypeName(GetParam().type), GetParam().shots, scored);
}

// The table's name becomes part of the test's name. GoogleTest requires these names to be unique
// and made of letters, digits and underscores, so a table type can be listed only once here.
INSTANTIATE_TEST_SUITE_P(Tables, CaromGame,
                         testing::Values(CaromCase{GameType::PRACTICE_WORLD_LARGE_CUSHION3, 12},
                                         CaromCase{GameType::PRACTICE_KOR_MEDIUM_BALL4, 12}),
                         [](const auto& p) { return std::string(GameTypeName(p.param.type)); });

// Plays one shot, undoes it with the button and compares the balls, the cue's heading and the
// cut/follow with what they were. A further stroke then shows that the table is still playable.
TEST(PracticeUndo, PutsTheTableBackAsItWasBeforeTheShot) {
    practice_test::QuietLog quiet;
    PracticeDriver d(PracticeDriver::Options::For(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 2));
    ASSERT_TRUE(d.Start()) << d.error();
    U_State* s = d.state();
    std::vector<Vector3> before = Positions(d);
    float heading = 83;
    PracticeDriver::Shot shot =
        d.Play({.m_Angle = heading, .m_Spin = {0.2f, -0.3f}, .m_Power = 0.6f, .m_CutFollow = 0.7f});
    ASSERT_TRUE(shot.m_Closed);
    // Without a real change on the table, the comparison after the undo would prove nothing.
    ASSERT_NE(Positions(d), before);
    U_HUD* hud = U_HUD::S();
    // Moves a control between the shot and the undo; m_CutFollow is still expected to read the
    // shot's 0.7 afterwards.
    hud->m_ThrowSlider->SetValue(0.1f);
    ASSERT_TRUE(d.TapButton("Pivot_RT/Btn_BallReset"));
    std::vector<Vector3> after = Positions(d);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "ball " << i;
    EXPECT_NEAR(U_Cue::S()->GetAngle(), heading, 0.01f);
    EXPECT_FLOAT_EQ(hud->m_CutFollow, 0.7f) << "the cut/follow of the undone shot";
    EXPECT_TRUE(s->m_StrokeReady && s->m_CanShot);
    // The same stroke again from there.
    ASSERT_TRUE(d.RunUntil([&] { return d.Ready(); }, 5));
    // Only the heading repeats the first stroke; spin, power and cut/follow differ. The check is
    // just that the shot closes.
    EXPECT_TRUE(d.Play({.m_Angle = heading, .m_Spin = {}, .m_Power = 0.3f, .m_CutFollow = 0.5f}).m_Closed);
}

// An eight-ball game played until the 8 goes down and the table is racked again.
TEST(EightBallGame, ToTheEnd) {
    practice_test::QuietLog quiet;
    PracticeDriver d(PracticeDriver::Options::For(GameType::PRACTICE_BALL8, 4));
    ASSERT_TRUE(d.Start()) << d.error();
    U_State* s = d.state();
    U_Ball8* b8 = U_Ball8::S();
    eng::Random random(4);
    using G = U_Ball8::BALL_GROUP;
    // `undone` limits the undo check to the first group assignment. The other three record what
    // happened during the game for the checks and the summary after the loop.
    bool grouped = false, fouledWhite = false, ended = false, undone = false;
    for (int n = 1; n <= 120 && !ended; ++n) {
        std::string at = "shot " + std::to_string(n);
        // The state before the stroke is copied, because the shot may assign a group or, when the
        // 8 goes down, rack the table again and clear the lists.
        G groupBefore = b8->m_Ball8_Group;
        int shotCount = b8->m_Ball8_ShotCount;
        std::vector<int> totalBefore = b8->m_InPocketBallsTotal;
        // On an open table this picks the solids, but the list is read only when a group was
        // already assigned.
        const std::vector<int> mineBefore =
            groupBefore == G::STRIPES ? b8->m_Ball8_Stripes : b8->m_Ball8_Solids;
        PracticeDriver::Shot shot = d.Play(d.SuggestStroke(random));
        ASSERT_TRUE(shot.m_Struck && shot.m_Closed) << at;
        ExpectReadyFlags(s, at);
        bool eight = std::find(shot.m_Pocketed.begin(), shot.m_Pocketed.end(), 8) != shot.m_Pocketed.end();
        // In the pocketed list 16 stands for the cue ball.
        bool white = std::find(shot.m_Pocketed.begin(), shot.m_Pocketed.end(), 16) != shot.m_Pocketed.end();
        if (eight) {
            // The 8 decides: a message, 2 s, a new rack with the cue ball in hand.
            EXPECT_TRUE(shot.m_Restarted) << at;
            EXPECT_GE(shot.m_Seconds, 2.0f) << at;
            // The exact outcome: on an open table a foul; otherwise a loss with own balls left,
            // another ball or the cue ball down with it, or a touch of the opponent's ball.
            const auto has = [&](const char* key) {
                // Looks for the localized text of the key in the messages collected during the
                // shot, so the test does not depend on the wording.
                return shot.m_Toasts.find(Localization::Get(key)) != std::string::npos;
            };
            const auto down = [&](int b) {
                return std::find(shot.m_Pocketed.begin(), shot.m_Pocketed.end(), b) != shot.m_Pocketed.end();
            };
            if (groupBefore == G::OPEN) {
                EXPECT_TRUE(has("FOUL")) << at << ": " << shot.m_Toasts;
                EXPECT_FALSE(has("YOU_WIN") || has("YOU_LOSE")) << at << ": " << shot.m_Toasts;
            } else {
                // Own balls that went down in this very shot do not count as left. With {3}
                // remaining and 3 and 8 pocketed together this is false, and `another` makes the
                // shot a loss instead.
                const bool ownLeft =
                    std::any_of(mineBefore.begin(), mineBefore.end(), [&](int b) { return !down(b); });
                const bool another =
                    std::any_of(shot.m_Pocketed.begin(), shot.m_Pocketed.end(), [](int b) { return b != 8; });
                const bool touchedTheirs =
                    std::any_of(shot.m_CueHits.begin(), shot.m_CueHits.end(), [&](int e) {
                        // Entries of 255 and above are skipped, and so is the 8. For solids a hit
                        // on 12 counts as a touch, a hit on 5 does not; for stripes it is the
                        // other way round.
                        return e < 255 && e != 8 && (groupBefore == G::SOLIDS ? e > 8 : e < 8);
                    });
                const bool win = !ownLeft && !another && !touchedTheirs;
                EXPECT_TRUE(has(win ? "YOU_WIN" : "YOU_LOSE")) << at << ": " << shot.m_Toasts;
                EXPECT_FALSE(has(win ? "YOU_LOSE" : "YOU_WIN")) << at << ": " << shot.m_Toasts;
                if (win) {
                    EXPECT_GE(static_cast<int>(shot.m_Result), 0) << at << ": the winning shot is no foul";
                }
            }
            // The new rack must start from scratch: open table, no shots counted, nothing in the
            // pockets.
            EXPECT_EQ(b8->m_Ball8_Group, G::OPEN);
            EXPECT_EQ(b8->m_Ball8_ShotCount, 0);
            EXPECT_TRUE(b8->m_InPocketBallsTotal.empty());
            EXPECT_TRUE(shot.m_BallInHand);
            ended = true;
            continue;
        }
        if (white) {
            EXPECT_EQ(shot.m_Result, CUSHION::BALL8_IN_WHITE) << at;
            EXPECT_TRUE(shot.m_BallInHand) << at << ": ball in hand after the cue ball went down";
            // The cue ball has to be back at the origin in x and z. Its height is not checked.
            Vector3 p = d.cueBall()->transform()->position();
            EXPECT_NEAR(p.x, 0, 1e-3f) << at;
            EXPECT_NEAR(p.z, 0, 1e-3f) << at;
            fouledWhite = true;
        }
        // The group was assigned by this very shot. The 8 cannot be among the pocketed balls here,
        // since that case has already left the iteration.
        if (groupBefore == G::OPEN && b8->m_Ball8_Group != G::OPEN) {
            EXPECT_GE(shotCount, 1) << "never on the break";
            std::vector<int> others;
            for (int b : shot.m_Pocketed)
                if (b != 16) others.push_back(b);
            // Fatal, because front() on an empty vector is undefined.
            ASSERT_FALSE(others.empty()) << at;
            // The first ball down other than the cue ball decides. With 16, 11 and 3 pocketed in
            // that order, 11 comes first and the group is stripes, although a solid went down too.
            EXPECT_EQ(b8->m_Ball8_Group, others.front() < 8 ? G::SOLIDS : G::STRIPES) << at;
            grouped = true;
            if (!undone) {
                // Undo the shot that assigned the group: open table and the pocketed list back.
                ASSERT_TRUE(d.TapButton("Pivot_RT/Btn_BallReset"));
                EXPECT_EQ(b8->m_Ball8_Group, G::OPEN) << at;
                EXPECT_EQ(b8->m_InPocketBallsTotal, totalBefore) << at;
                undone = true;
                // The game goes on from the restored table, so the next stroke has to wait until
                // it is ready. A group can then be assigned again by a later shot.
                ASSERT_TRUE(d.RunUntil([&] { return d.Ready(); }, 5));
            }
        }
        if (shotCount == 0) {
            EXPECT_EQ(b8->m_Ball8_Group, G::OPEN) << "the break assigns no group";
        }
    }
    // The loop also ends after 120 shots without the 8 going down, so both milestones are checked
    // here; otherwise such a game would pass unnoticed.
    EXPECT_TRUE(grouped) << "a group was assigned during the game";
    EXPECT_TRUE(ended) << "the 8 went down within 120 shots";
    std::printf("eight-ball: group %d, cue ball fouls %d\n", grouped, fouledWhite);

    // The restart button racks again at any time.
    ASSERT_TRUE(d.Play(d.SuggestStroke(random)).m_Closed);
    // The stroke before this makes the restart act on a table in play, not on the fresh rack left
    // by the 8.
    ASSERT_TRUE(d.TapButton("Pivot_RT/Btn_Restart"));
    EXPECT_EQ(b8->m_Ball8_ShotCount, 0);
    EXPECT_TRUE(d.BallInHand());
    ExpectReadyFlags(s, "after the restart");
}

} // namespace
