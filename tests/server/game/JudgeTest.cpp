// The judge as a pure function: scripted turns of each discipline, each row checking what the
// next TURN_NEXT says (next striker, turn number, inning, cue ball, scores, phase flags, end).

#include "server/game/Judge.h"

#include <gtest/gtest.h>

using namespace srv;

namespace {

struct Step {
    int cushion;
    std::vector<int> balls; // eight-ball: everything pocketed since the rack, as the client sends it
    // What the TURN_NEXT must say after this step.
    const char* next; // next striker ("A" broke, "B" plays second)
    std::int64_t inning;
    bool white;
    std::int64_t pointsA, pointsB;
    bool equalizing = false, penalty = false, end = false;
};

// Plays the steps from `start`, checking every message; returns the final state.
MatchState Play(MatchState s, const std::vector<Step>& steps) {
    const int firstTurn = s.TurnCount;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& st = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " code " + std::to_string(st.cushion));
        Judgement j = Judge(s, {st.cushion, st.balls});
        EXPECT_TRUE(j.Accepted);
        const J_TurnNext& m = j.Message;
        EXPECT_EQ(m.ID, st.next);
        EXPECT_EQ(m.TurnCount, firstTurn + static_cast<int>(i) + 1);
        EXPECT_EQ(m.m_ResultCushion, st.cushion);
        EXPECT_EQ(m.Inning, st.inning);
        EXPECT_EQ(m.WhiteBall, st.white);
        EXPECT_EQ(m.m_Info.at(0).ID, "A");
        EXPECT_EQ(m.m_Info.at(1).ID, "B");
        if (s.PenaltyShots || j.Next.PenaltyShots) {
            EXPECT_EQ(m.m_Info[0].PenaltyPoints, st.pointsA);
            EXPECT_EQ(m.m_Info[1].PenaltyPoints, st.pointsB);
        } else {
            EXPECT_EQ(m.m_Info[0].Points, st.pointsA);
            EXPECT_EQ(m.m_Info[1].Points, st.pointsB);
        }
        EXPECT_EQ(m.EqualizingInning, st.equalizing);
        EXPECT_EQ(m.PenaltyShots, st.penalty);
        EXPECT_EQ(m.End, st.end);
        s = j.Next;
    }
    return s;
}

constexpr int kFoul = static_cast<int>(CUSHION::FOUL);
constexpr int kTimeout = static_cast<int>(CUSHION::TIMEOUT);
constexpr int kNone = 0;
constexpr int kPoint = static_cast<int>(CUSHION::CUSHION);
constexpr int kBank3 = static_cast<int>(CUSHION::BANKSHOT3);
constexpr int kDirect = static_cast<int>(CUSHION::DIRECT);
constexpr int kB4Foul = static_cast<int>(CUSHION::BALL4_FOUL);
constexpr int kB4Other = static_cast<int>(CUSHION::BALL4_FOUL_HIT_OTHER);

} // namespace

TEST(Judge, ThreeCushionPointKeepsTheTurnMissPassesItBreakerFirstGivesAnEqualizingInning) {
    MatchState s = NewMatch(MatchDiscipline::CUSHION3, 2, "A", "B");
    s = Play(s, {
                    {kPoint, {}, "A", 1, true, 1, 0},
                    {kNone, {}, "B", 1, false, 1, 0},
                    {kBank3, {}, "B", 1, false, 1, 1},
                    {kFoul, {}, "A", 2, true, 1, 1},
                    // A reaches the win point in inning 2; B has had one visit: B equalizes.
                    {kPoint, {}, "B", 2, false, 2, 1, true},
                    {kTimeout, {}, "B", 2, false, 2, 1, true, false, true}, // B misses: A wins
                });
    EXPECT_EQ(s.Winner, 0);
    EXPECT_EQ(s.Players[0].HighRun, 1);
    EXPECT_EQ(s.Players[0].Innings, 2);
    EXPECT_EQ(s.Players[1].Innings, 2);
}

TEST(Judge, ThreeCushionTieAfterTheEqualizingInningGoesToPenaltyShotsUntilARoundDiffers) {
    MatchState s = NewMatch(MatchDiscipline::CUSHION3, 1, "A", "B");
    s = Play(s, {
                    {kPoint, {}, "B", 1, false, 1, 0, true},
                    // B draws level: penalty shots, A first, each with their own ball.
                    {kPoint, {}, "A", 1, true, 0, 0, false, true},
                    {kPoint, {}, "B", 1, false, 1, 0, false, true},
                    {kPoint, {}, "A", 1, true, 1, 1, false, true}, // round 1 level
                    {kNone, {}, "B", 1, false, 1, 1, false, true},
                    {kPoint, {}, "B", 1, false, 1, 2, false, true, true}, // round 2: B wins
                });
    EXPECT_EQ(s.Winner, 1);
}

TEST(Judge, ThreeCushionSecondPlayerReachingTheWinPointWinsAtOnce) {
    MatchState s = NewMatch(MatchDiscipline::CUSHION3, 1, "A", "B");
    s = Play(s, {
                    {kNone, {}, "B", 1, false, 0, 0},
                    {kPoint, {}, "B", 1, false, 0, 1, false, false, true},
                });
    EXPECT_EQ(s.Winner, 1);
}

TEST(Judge, FourBallFoulsCostAPointAndTheWinPointOpensTheFinalThreeCushion) {
    MatchState s = NewMatch(MatchDiscipline::BALL4, 2, "A", "B");
    Judgement j = Judge(s, {kDirect, {}});
    EXPECT_FALSE(j.Message.m_Info[0].LastCushionNotice);
    s = Play(s, {
                    {kDirect, {}, "A", 1, true, 1, 0},
                    {kB4Other, {}, "B", 1, false, 0, 0}, // a foul: one point off
                    {kB4Foul, {}, "A", 2, true, 0, 0},   // never below nothing
                    {kDirect, {}, "A", 2, true, 1, 0},
                });
    j = Judge(s, {kDirect, {}});
    EXPECT_EQ(j.Message.m_Info[0].Points, 2);
    EXPECT_TRUE(j.Message.m_Info[0].LastCushionNotice) << "the notice comes with the point that reached 2";
    EXPECT_FALSE(j.Message.m_Info[1].LastCushionNotice);
    s = j.Next;
    // In the final phase only a three-cushion point counts; other points and fouls pass the
    // turn and cost nothing.
    j = Judge(s, {kDirect, {}});
    EXPECT_EQ(j.Message.ID, "B");
    EXPECT_FALSE(j.Message.m_Info[0].LastCushionNotice) << "shown once";
    s = j.Next;
    s = Judge(s, {kNone, {}}).Next;
    j = Judge(s, {kB4Foul, {}});
    EXPECT_EQ(j.Message.m_Info[0].Points, 2);
    s = Judge(j.Next, {kNone, {}}).Next;
    j = Judge(s, {kPoint, {}});
    // A finished in inning 4 with B behind by a visit: B equalizes, needs 2 and the final.
    EXPECT_TRUE(j.Message.EqualizingInning);
    EXPECT_EQ(j.Message.ID, "B");
    EXPECT_EQ(j.Next.Players[0].LastCushionPoints, 1);
    j = Judge(j.Next, {kDirect, {}});
    EXPECT_EQ(j.Message.m_Info[1].Points, 1);
    j = Judge(j.Next, {kB4Foul, {}});
    EXPECT_TRUE(j.Message.End);
    EXPECT_EQ(j.Next.Winner, 0);
}

TEST(Judge, ResultsOfAnotherDisciplineAreRefusedAndChangeNothing) {
    struct Case {
        MatchDiscipline d;
        int code;
        bool valid;
    } cases[] = {
        {MatchDiscipline::CUSHION3, kB4Foul, false}, {MatchDiscipline::CUSHION3, kDirect, false},
        {MatchDiscipline::CUSHION3, kFoul, true},    {MatchDiscipline::BALL4, kFoul, false},
        {MatchDiscipline::BALL4, 6, true},           {MatchDiscipline::BALL4, 7, false},
        {MatchDiscipline::BALL8, kPoint, false},     {MatchDiscipline::BALL8, -95, true},
        {MatchDiscipline::BALL8, -100, false},       {MatchDiscipline::BALL8, kTimeout, true},
    };
    for (const Case& c : cases) {
        MatchState s = NewMatch(c.d, 5, "A", "B");
        Judgement j = Judge(s, {c.code, {}});
        EXPECT_EQ(j.Accepted, c.valid) << c.code;
        if (!c.valid) {
            EXPECT_EQ(j.Next, s);
        }
    }
}

namespace {
constexpr int kHit8 = static_cast<int>(CUSHION::BALL8_FOUL_HIT_8);
constexpr int kOpen8 = static_cast<int>(CUSHION::BALL8_OPEN_IN_8);
constexpr int kInWhite = static_cast<int>(CUSHION::BALL8_IN_WHITE);
constexpr int kOther = static_cast<int>(CUSHION::BALL8_FOUL_HIT_OTHER);
} // namespace

TEST(Judge, EightBallBreakReRacksOnTheEightGroupsFromTheFirstBallAfterTheBreak) {
    MatchState s = NewMatch(MatchDiscipline::BALL8, 1, "A", "B");
    // The 8 on the break: racked again, A breaks again.
    Judgement j = Judge(s, {kOpen8, {8, 3}});
    EXPECT_TRUE(j.Accepted);
    EXPECT_EQ(j.Message.ID, "A");
    EXPECT_TRUE(j.Message.InPocketBalls.empty());
    EXPECT_FALSE(j.Message.End);
    EXPECT_EQ(j.Next.ShotCount, 0);
    s = Play(j.Next, {
                         {kNone, {3}, "A", 1, true, 0, 0}, // a ball on the break keeps the turn, no group yet
                         {kNone, {3}, "B", 1, true, 0, 0}, // nothing new: the turn passes
                         {kNone, {3, 12}, "B", 1, true, 0, 0}, // B's first pot after the break: stripes
                     });
    EXPECT_EQ(s.Players[1].Group, ball8::BALL_GROUP::STRIPES);
    EXPECT_EQ(s.Players[0].Group, ball8::BALL_GROUP::SOLIDS);
    J_TurnNext m = TurnMessage(s, 0);
    EXPECT_EQ(m.m_Info[0].Balls, (std::vector<int>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(m.m_Info[1].Balls, (std::vector<int>{9, 10, 11, 13, 14, 15}));
    EXPECT_EQ(m.InPocketBalls, (std::vector<int>{3, 12}));
    // A foul passes the turn (ball in hand for A); potting the other group passes it too.
    Judgement f = Judge(s, {kOther, {3, 12}});
    EXPECT_EQ(f.Message.ID, "A");
    EXPECT_EQ(f.Message.m_ResultCushion, kOther);
    f = Judge(f.Next, {kNone, {3, 12, 13}});
    EXPECT_EQ(f.Message.ID, "B") << "A potted only B's ball";
    EXPECT_EQ(f.Message.m_Info[1].Balls, (std::vector<int>{9, 10, 11, 14, 15}));
    f = Judge(f.Next, {kInWhite, {3, 12, 13, 16}});
    EXPECT_EQ(f.Message.ID, "A");
}

TEST(Judge, EightBallTheEightWinsOnlyWithTheGroupClearedAndNoFoul) {
    MatchState base = NewMatch(MatchDiscipline::BALL8, 1, "A", "B");
    base.Players[0].Group = ball8::BALL_GROUP::SOLIDS;
    base.Players[1].Group = ball8::BALL_GROUP::STRIPES;
    base.ShotCount = 5;
    struct Case {
        const char* what;
        std::vector<int> solidsLeft;
        int code;
        std::vector<int> balls;
        int winner;
    } cases[] = {
        {"cleared, clean", {}, kNone, {8}, 0},
        {"cleared, cue ball followed", {}, kInWhite, {8, 16}, 1},
        {"cleared, touched a stripe first", {}, kOther, {8}, 1},
        {"own ball left", {4}, kNone, {8}, 1},
        {"the last solid and the 8 together", {4}, kNone, {4, 8}, 1},
        {"hit the 8 first too early", {4}, kHit8, {8}, 1},
    };
    for (const Case& c : cases) {
        MatchState s = base;
        s.Solids = c.solidsLeft;
        Judgement j = Judge(s, {c.code, c.balls});
        EXPECT_TRUE(j.Message.End) << c.what;
        EXPECT_EQ(j.Next.Winner, c.winner) << c.what;
        EXPECT_EQ(j.Message.m_Info[static_cast<std::size_t>(c.winner)].Points, 1) << c.what;
    }
    // The 8 on an open table after the break loses.
    MatchState open = NewMatch(MatchDiscipline::BALL8, 1, "A", "B");
    open.ShotCount = 3;
    open.Shooter = 1;
    Judgement j = Judge(open, {kOpen8, {8}});
    EXPECT_TRUE(j.Message.End);
    EXPECT_EQ(j.Next.Winner, 0);
    EXPECT_EQ(j.Message.m_Info[0].Points, 1) << "the winner's score shows the rack";
    EXPECT_EQ(j.Message.m_Info[1].Points, 0);
}
