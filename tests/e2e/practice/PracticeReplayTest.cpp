// Two tables, two worlds in one process: the striking table records a stroke and its keyframes
// as the keyframe messages the devices exchange; the other receives them as they come,
// replays the stroke after the ball-sync delay and snaps to every keyframe its own play of the
// stroke did not take to the bit. After the
// final-position step (done here by hand, as the match protocol does it) both tables hold the
// same balls at the same places. The same for the four-ball opening throw.
#include "../../game/PracticeTestSupport.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/hud/U_HUD.h"
#include "game/online/U_Photon.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_CoreShot.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace eng;

namespace {

// The final-position step of a turn: the striker sends every ball's position (a ball off the
// table at y = -1000, the eight-ball cue ball at the centre spot), the other table shows the
// balls that are on, stops them and puts them there.
std::vector<Vector3> LastBallPositions(PracticeDriver& striker) {
    std::vector<Vector3> out;
    striker.MakeCurrent();
    for (U_Ball* b : striker.balls()) {
        Vector3 p = b->Body()->position();
        if (!b->IsActive()) {
            if (T_BallPosition::IsBall8() && b->m_BallNumber == 16)
                p = D_MapBox::S()->GetCenterSpot();
            else
                p.y = -1000;
        }
        out.push_back(p);
    }
    return out;
}

void ApplyLastBallPositions(PracticeDriver& other, const std::vector<Vector3>& positions) {
    other.MakeCurrent();
    std::vector<U_Ball*> balls = other.balls();
    for (size_t i = 0; i < balls.size() && i < positions.size(); ++i) {
        U_Ball* b = balls[i];
        b->gameObject()->SetActive(positions[i].y > -1000);
        b->Stop();
        b->Body()->SetAngularVelocity({});
        b->SetPosition(positions[i]);
    }
    U_State::S()->m_StrokeReady = true;
    U_State::S()->m_ReadyBallReplay = false;
}

// The other device: in a started match, not its turn.
void MakeOpponent(PracticeDriver& d) {
    d.MakeCurrent();
    U_State* s = U_State::S();
    s->m_NetworkGamePlaying = s->m_MatchStart = true;
    s->m_SingleGame = false;
    s->m_MyTurn = s->m_oMyTurn = false;
}

// Watches a recorder's keyframes as they are applied on the replaying table: each time the
// cursor moves, either the table's own play of the stroke (the simulation core's) took that very
// keyframe, or the balls of the keyframe just applied stand exactly where it says.
struct SnapWatch {
    int applied = 0;
    int agreed = 0;
    int mismatches = 0;
    void Check(PracticeDriver& d) {
        d.MakeCurrent();
        U_BallRec* rec = U_BallRec::S();
        const U_CoreShot* shot = U_CoreShot::S();
        std::vector<U_Ball*> balls = d.balls();
        while (applied < rec->m_Idx) {
            const U_BallRec::INFO& info = rec->m_Info[static_cast<size_t>(applied)];
            if (shot && shot->Agrees(static_cast<size_t>(applied), info))
                ++agreed;
            else if (applied == rec->m_Idx - 1)
                for (const U_BallRec::BALL& k : info.m_Balls)
                    if (balls[k.m_Idx]->transform()->position() != k.m_Pos) ++mismatches;
            ++applied;
        }
    }
};

struct Table {
    PracticeDriver striker, other;
    explicit Table(GameType type)
        : striker(PracticeDriver::Options::For(type, 99)), other(PracticeDriver::Options::For(type, 99)) {}
    bool Start() {
        if (!striker.Start() || !other.Start()) return false;
        striker.CloseBallInHand({0, 0, 4});
        other.CloseBallInHand({0, 0, 4});
        // Both tables as the last turn left them.
        ApplyLastBallPositions(other, LastBallPositions(striker));
        MakeOpponent(other);
        return true;
    }
    // The striker's table runs until `done`; every keyframe its recorder takes is kept as the
    // message it sends, with the frame (after the stroke) in which it was sent.
    std::vector<std::pair<int, U_BallRec::Message>> RunStriker(const std::function<bool()>& done) {
        std::vector<std::pair<int, U_BallRec::Message>> sent;
        striker.MakeCurrent();
        U_BallRec* rec = U_BallRec::S();
        for (int frame = 0; frame < 60 * 60 && !done(); ++frame) {
            striker.Frames(1);
            while (sent.size() < rec->m_Info.size())
                sent.emplace_back(frame, U_BallRec::ToMessage(rec->m_Info[sent.size()]));
        }
        return sent;
    }
    // The other table: each message arrives in the frame it was sent in; runs until `done`.
    void RunOther(const std::vector<std::pair<int, U_BallRec::Message>>& messages, SnapWatch& watch,
                  const std::function<bool()>& done) {
        other.MakeCurrent();
        U_BallRec* rec = U_BallRec::S();
        size_t next = 0;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            while (next < messages.size() && messages[next].first <= frame)
                EXPECT_TRUE(rec->Add(messages[next++].second));
            other.Frames(1);
            watch.Check(other);
            if (next == messages.size() && done()) break;
        }
    }
    float MaxDifference() {
        std::vector<Vector3> a = LastBallPositions(striker), b = LastBallPositions(other);
        float worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, (a[i] - b[i]).Magnitude());
        return worst;
    }
};

struct ReplayCase {
    GameType type;
    float angle, power;
};

class TwoTables : public testing::TestWithParam<ReplayCase> {};

TEST_P(TwoTables, ReplaySnapsToEveryKeyframeAndEndsOnTheSameTable) {
    practice_test::QuietLog quiet;
    Table t(GetParam().type);
    ASSERT_TRUE(t.Start()) << t.striker.error() << t.other.error();

    // The striker aims and strikes through its HUD; the stroke goes to the other table, which
    // records it and replays it after the ball-sync delay.
    t.striker.MakeCurrent();
    U_Cue* cue = U_Cue::S();
    cue->gameObject()->SendMessage("SetAngle", GetParam().angle);
    U_HUD* hud = U_HUD::S();
    hud->m_ShotPower = GetParam().power;
    ASSERT_TRUE(t.striker.TapButton("Pivot_Bottom/Btn_Shot"));
    U_BallRec* rec = U_BallRec::S();
    ASSERT_FALSE(U_State::S()->m_StrokeReady) << "struck";
    t.other.MakeCurrent();
    U_State::S()->Shot(rec->m_Angle, rec->m_Spin, rec->m_Power, rec->m_CutFollow, rec->m_FirstHitBallNumber,
                       rec->m_FirstHitNormal, rec->m_FirstHitPoint);
    U_BallRec* otherRec = U_BallRec::S();
    EXPECT_TRUE(U_State::S()->m_ReadyBallReplay);

    std::vector<std::pair<int, U_BallRec::Message>> messages =
        t.RunStriker([&] { return U_Cue::S()->m_ResultCount > 0 && t.striker.Ready(); });
    SnapWatch watch;
    bool replayed = false;
    t.RunOther(messages, watch, [&] {
        if (U_State::S()->m_BallRecReplay) replayed = true;
        return replayed && otherRec->m_Idx == static_cast<int>(otherRec->m_Info.size()) &&
               T_BallPosition::S()->IsBallStoped();
    });
    size_t sent = messages.size();
    t.striker.MakeCurrent();
    ASSERT_TRUE(U_State::S()->m_StrokeReady) << "the striker's turn closed";
    size_t keyframes = rec->m_Info.size();
    ASSERT_GT(keyframes, 0u);
    EXPECT_EQ(sent, keyframes);
    t.other.MakeCurrent();
    EXPECT_TRUE(replayed);
    EXPECT_EQ(otherRec->m_Info.size(), keyframes) << "every keyframe arrived";
    EXPECT_EQ(otherRec->m_Idx, static_cast<int>(keyframes)) << "and was applied";
    EXPECT_EQ(watch.applied, static_cast<int>(keyframes));
    EXPECT_EQ(watch.mismatches, 0) << "each keyframe put its balls exactly where the striker's were";
    // The carom table is put exactly as the striker's: its own play of the stroke takes every
    // keyframe. (The eight-ball helper above leaves the balls awake to settle, so that replay
    // snaps.)
    if (GetParam().type == GameType::PRACTICE_WORLD_LARGE_CUSHION3) {
        EXPECT_EQ(watch.agreed, static_cast<int>(keyframes));
    }
    EXPECT_TRUE(U_Cue::S()->m_ResultCount == 0) << "the other table judges nothing";

    float before = t.MaxDifference();
    std::printf(
        "%s: %zu keyframes (%d taken by the replay itself), tables %.4f apart before the final positions\n",
        GameTypeName(GetParam().type), keyframes, watch.agreed, before);
    ApplyLastBallPositions(t.other, LastBallPositions(t.striker));
    EXPECT_EQ(t.MaxDifference(), 0.0f);
    // The same balls on the table on both sides.
    std::vector<U_Ball*> a = t.striker.balls(), b = t.other.balls();
    for (size_t i = 0; i < a.size(); ++i) {
        t.striker.MakeCurrent();
        bool onA = a[i]->IsActive();
        t.other.MakeCurrent();
        EXPECT_EQ(b[i]->IsActive(), onA) << "ball " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Strokes, TwoTables,
                         testing::Values(ReplayCase{GameType::PRACTICE_WORLD_LARGE_CUSHION3, 83, 0.8f},
                                         ReplayCase{GameType::PRACTICE_BALL8, 90, 1.0f}),
                         [](const auto& p) { return std::string(GameTypeName(p.param.type)); });

// The four-ball opening throw: the throwing table scatters the balls and records the throw and
// its keyframes; the other places the balls as thrown, replays after the delay and snaps.
TEST(TwoTablesFourBall, OpeningThrow) {
    practice_test::QuietLog quiet;
    Table t(GameType::PRACTICE_KOR_MEDIUM_BALL4);
    ASSERT_TRUE(t.Start()) << t.striker.error() << t.other.error();
    t.striker.MakeCurrent();
    T_BallPosition::S()->Ball4_ThrowBalls(false, true);
    ASSERT_EQ(U_State::S()->m_Ball4_Throw, U_State::BALL4_THROW::THROW);
    U_BallRec* rec = U_BallRec::S();
    std::vector<Vector3> pos = rec->m_BallPos, vel = rec->m_BallVel;
    ASSERT_EQ(vel.size(), 4u);
    EXPECT_GT(vel[0].Magnitude(), 20.0f);

    // The throw's event on the other table: balls placed as thrown, the throw recorded, the
    // balls stopped, the replay after the ball-sync delay.
    t.other.MakeCurrent();
    std::vector<U_Ball*> balls = t.other.balls();
    for (size_t i = 0; i < balls.size(); ++i) {
        balls[i]->SetPosition(pos[i]);
        balls[i]->SetVelocity(vel[i]);
    }
    U_BallRec* otherRec = U_BallRec::S();
    otherRec->Ball4_ThrowBalls();
    T_BallPosition::S()->StopAllBalls();
    U_State::S()->m_Ball4_Throw = U_State::BALL4_THROW::RESET;
    U_State::S()->m_StrokeReady = true;
    otherRec->Ball4_Replay(U_Photon::S()->m_BallSync);

    std::vector<std::pair<int, U_BallRec::Message>> messages =
        t.RunStriker([] { return U_State::S()->m_Ball4_Throw == U_State::BALL4_THROW::NONE; });
    SnapWatch watch;
    t.RunOther(messages, watch, [&] {
        return U_State::S()->m_Ball4_Throw == U_State::BALL4_THROW::NONE &&
               otherRec->m_Idx == static_cast<int>(otherRec->m_Info.size()) &&
               T_BallPosition::S()->IsBallStoped();
    });
    size_t sent = messages.size();
    t.striker.MakeCurrent();
    EXPECT_EQ(U_State::S()->m_Ball4_Throw, U_State::BALL4_THROW::NONE)
        << "the throw ended on the throwing table";
    ASSERT_GT(sent, 0u);
    t.other.MakeCurrent();
    EXPECT_EQ(U_State::S()->m_Ball4_Throw, U_State::BALL4_THROW::NONE) << "and on the other";
    EXPECT_EQ(otherRec->m_Idx, static_cast<int>(sent));
    EXPECT_EQ(watch.mismatches, 0);
    otherRec->Stop(); // the next turn's message stops the replay
    std::printf("four-ball throw: %zu keyframes, tables %.4f apart before the final positions\n", sent,
                t.MaxDifference());
    ApplyLastBallPositions(t.other, LastBallPositions(t.striker));
    EXPECT_EQ(t.MaxDifference(), 0.0f);
}

} // namespace
