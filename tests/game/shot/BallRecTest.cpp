// The shot recorder: keyframe sampling, the keyframe message and what a received one may not
// be, a keyframe without a ball, and that nothing is recorded during a replay.
#include "game/shot/U_BallRec.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/hud/U_Tray.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace eng;

namespace {

// Exercises the recorder inside a running practice game and its message format without one. Shot
// starts a new record with an empty keyframe list, Add appends either a sample of the table or a
// received message, and UpdateBalls applies the keyframe at m_Idx and moves the index on. Replay
// drives that same index over time after a delay. The fixture's Open has to come first in a test,
// since it creates the driver and fetches the recorder of that game.
class Recorder : public testing::Test {
protected:
    // May be called again within one test: the new driver replaces the old one, and rec is fetched
    // again because the recorder belongs to the game just started.
    void Open(GameType type) {
        d = std::make_unique<PracticeDriver>(PracticeDriver::Options::For(type, 7));
        ASSERT_TRUE(d->Start()) << d->error();
        rec = U_BallRec::S();
    }
    // Calls Add(true) on the given frames after the record starts (frame 0 is the record's).
    void AddOnFrames(std::vector<int> frames, int total) {
        int frame = 0;
        int hook = d->world().AddFrameHook([&] {
            for (int f : frames)
                if (f == frame) rec->Add(true);
            ++frame;
        });
        rec->Shot(90, {}, 0, 0.5f, 0, {}, {});
        d->Frames(total);
        // The hook refers to the local counter and frame list, so it has to be gone before this
        // function returns.
        d->world().RemoveFrameHook(hook);
    }
    practice_test::QuietLog quiet;
    std::unique_ptr<PracticeDriver> d;
    U_BallRec* rec = nullptr;
};

TEST_F(Recorder, SamplingInterval) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    // Frames are 1/60 s apart: frames 1 and 4 are 0.05 s apart.
    struct Case {
        float interval;
        std::vector<int> frames;
        size_t keyframes;
    } cases[] = {
        {0.1f, {1, 4}, 1},    // the second contact comes too soon
        {0.01f, {1, 4}, 2},   // the carom tables' interval keeps both
        {0.1f, {0}, 1},       // the first contact after the stroke is always kept
        {0.1f, {1, 4, 8}, 2}, // 0.116 s after the first
    };
    // The interval counts from the last kept keyframe. With 0.1 s and contacts at 1, 4 and 8,
    // frame 4 is dropped at 3/60 = 0.05 s and frame 8 is kept at 7/60 = 0.117 s; counted from the
    // dropped contact it would be only 4/60 = 0.067 s and be lost too.
    for (const Case& c : cases) {
        // Overrides the interval that the rack chose at the start; AddOnFrames begins a new
        // record, so the size below counts this case alone.
        rec->m_AddInterval = c.interval;
        AddOnFrames(c.frames, 10);
        EXPECT_EQ(rec->m_Info.size(), c.keyframes) << c.interval << " first frame " << c.frames[0];
    }
}

TEST_F(Recorder, RackSetsTheIntervalPerTable) {
    Open(GameType::PRACTICE_KOR_MEDIUM_BALL4);
    EXPECT_FLOAT_EQ(rec->m_AddInterval, 0.01f);
    Open(GameType::PRACTICE_BALL8);
    EXPECT_FLOAT_EQ(rec->m_AddInterval, 0.02f);
}

TEST_F(Recorder, RealStrokeRecordsSpacedKeyframesOfTheBallsOnTheTable) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    PracticeDriver::Shot shot =
        d->Play({.m_Angle = 83, .m_Spin = {0.3f, 0.2f}, .m_Power = 0.7f, .m_CutFollow = 0.5f});
    ASSERT_TRUE(shot.m_Closed);
    ASSERT_GE(rec->m_Info.size(), 2u) << "contacts make keyframes";
    // Starts at 1 because the first contact is kept however soon it follows the stroke. The 1e-4
    // allows for float rounding.
    for (size_t i = 1; i < rec->m_Info.size(); ++i)
        EXPECT_GE(rec->m_Info[i].m_Time, 0.01f - 1e-4f) << i;
    for (const U_BallRec::INFO& k : rec->m_Info)
        EXPECT_EQ(k.m_Balls.size(), 3u);
    // The record holds the speed and heading the ball was really given, not the 0 to 1 power
    // passed to Play.
    EXPECT_FLOAT_EQ(rec->m_Power, shot.m_Speed);
    EXPECT_FLOAT_EQ(rec->m_Angle, shot.m_Heading);
}

TEST_F(Recorder, NothingIsRecordedDuringAReplay) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    rec->Shot(90, {}, 0, 0.5f, 0, {}, {});
    // Contacts of a replayed stroke also ask for samples; without this check they would be added
    // to the very list being played back.
    U_State::S()->m_BallRecReplay = true;
    rec->Add(true);
    EXPECT_TRUE(rec->m_Info.empty());
    U_State::S()->m_BallRecReplay = false;
    // No time has passed since Shot, yet this one is kept, since the refused call left it the
    // first of the record.
    rec->Add(true);
    EXPECT_EQ(rec->m_Info.size(), 1u);
}

TEST_F(Recorder, KeyframeWithoutABallTakesItOffTheTableAndIntoTheTrayOnce) {
    Open(GameType::PRACTICE_BALL8);
    T_BallPosition* rack = T_BallPosition::S();
    U_Tray* tray = U_Tray::S();
    ASSERT_NE(tray, nullptr);
    tray->Clear();
    // An index into m_Balls, not the number on the ball; the tray is compared by m_BallNumber
    // below.
    const uint8_t missing = 3; // rack index
    U_Ball* gone = rack->m_Balls[missing];
    U_BallRec::INFO frame;
    for (size_t i = 0; i < rack->m_Balls.size(); ++i)
        if (i != missing)
            frame.m_Balls.push_back(
                {static_cast<uint8_t>(i), rack->m_Balls[i]->transform()->position(), {}, {}});
    // The same ball is absent from two keyframes in a row, so the second pass shows that it is not
    // put into the tray again.
    rec->m_Info = {frame, frame};
    rec->m_Idx = 0;
    rec->UpdateBalls();
    rec->UpdateBalls();
    EXPECT_FALSE(gone->IsActive());
    EXPECT_EQ(tray->Numbers(), std::vector<int>{gone->m_BallNumber});
    EXPECT_EQ(rec->m_Idx, 2);
    rec->UpdateBalls(); // past the last keyframe: nothing
    EXPECT_EQ(rec->m_Idx, 2);
}

TEST(RecorderMessage, RoundTrip) {
    U_BallRec::INFO k;
    k.m_Time = 0.0123f;
    // Ball 1 is left out, so the second entry has index 2: a reader that took the index from the
    // entry's place in the list would get 1.
    k.m_Balls = {{0, {1, 0.3f, -2}, {}, {4, 0, 5}}, {2, {-3, 0.3f, 1}, {}, {0, 0, 0}}};
    U_BallRec::Message m = U_BallRec::ToMessage(k);
    // Key 0 is the time and key 1 the ball count; each ball then takes three keys starting at 2 +
    // 3 * i. Two balls fill keys 2 to 7, eight in all.
    ASSERT_EQ(m.Size(), 2u + 3 * 2);
    EXPECT_EQ(*m.Find(1)->As<uint8_t>(), 2);
    EXPECT_EQ(*m.Find(5)->As<uint8_t>(), 2) << "ball 1's index at key 2 + 3";
    EXPECT_EQ(*m.Find(6)->As<Vector3>(), k.m_Balls[1].m_Pos);
    std::string why;
    // The 3 is the number of balls on the table, so 2 is the highest index accepted.
    std::optional<U_BallRec::INFO> back = U_BallRec::FromMessage(m, 3, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->m_Time, k.m_Time);
    ASSERT_EQ(back->m_Balls.size(), 2u);
    EXPECT_EQ(back->m_Balls[1].m_Idx, 2);
    EXPECT_EQ(back->m_Balls[1].m_Pos, k.m_Balls[1].m_Pos);
    EXPECT_EQ(back->m_Balls[0].m_Vel, k.m_Balls[0].m_Vel);
}

TEST(RecorderMessage, MalformedKeyframesAreRefused) {
    U_BallRec::INFO k;
    k.m_Time = 0.02f;
    k.m_Balls = {{0, {1, 0.3f, -2}, {}, {4, 0, 5}}, {1, {-3, 0.3f, 1}, {}, {0, 0, 0}}};
    const U_BallRec::Message good = U_BallRec::ToMessage(k);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // Changes a fresh copy of the good message in one place. Types are strict: a count of 2.0f
        // or an int index of 0 is refused although the value itself would fit.
        std::function<void(U_BallRec::Message&)> spoil;
        const char* reason;
    } cases[] = {
        {"no time", [](auto& m) { m.Erase(0); }, "time"},
        {"time as a byte", [](auto& m) { m.Set(0, uint8_t{1}); }, "time"},
        {"index as an int", [](auto& m) { m.Set(2, std::int32_t{0}); }, "wrong type"},
        {"count as a float", [](auto& m) { m.Set(1, 2.0f); }, "count"},
        {"more balls than the table", [](auto& m) { m.Set(1, uint8_t{4}); }, "table of 3"},
        {"a ball's keys missing", [](auto& m) { m.Erase(6); }, "ball 1"},
        {"index off the table", [](auto& m) { m.Set(5, uint8_t{9}); }, "not on the table"},
        {"index twice", [](auto& m) { m.Set(5, uint8_t{0}); }, "twice"},
        {"position not finite",
         [nan](auto& m) {
             m.Set(6, Vector3{nan, 0, 0});
         },
         "non-finite"},
        {"time not finite", [nan](auto& m) { m.Set(0, nan); }, "finite"},
    };
    for (const Case& c : cases) {
        U_BallRec::Message m = good;
        c.spoil(m);
        std::string why;
        EXPECT_FALSE(U_BallRec::FromMessage(m, 3, &why)) << c.name;
        // The reason is checked as well, so a refusal by some other rule does not pass. A count of
        // 4 also lacks the keys of two balls, but must be reported as too many for the table.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST_F(Recorder, ARefusedKeyframeIsWarnedAboutAndChangesNothing) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    rec->Shot(90, {}, 10, 0.5f, 0, {}, {});
    U_BallRec::INFO k;
    k.m_Balls = {{0, {}, {}, {}}};
    // One ball out of three is a valid keyframe; a message need not list the whole table.
    ASSERT_TRUE(rec->Add(U_BallRec::ToMessage(k)));
    U_BallRec::Message bad = U_BallRec::ToMessage(k);
    // Keeps the right type, so only the range check against the three balls can refuse it.
    bad.Set(2, uint8_t{200});
    EXPECT_FALSE(rec->Add(bad));
    EXPECT_EQ(rec->m_Info.size(), 1u);
    EXPECT_TRUE(quiet.capture.Contains("keyframe refused"));
}

// A replay started with no keyframes strokes and then waits, frame by frame, for keyframes; a
// keyframe that arrives then is applied at its time; Stop ends it.
TEST_F(Recorder, ReplayWaitsForKeyframesAndAppliesThem) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    U_State* s = U_State::S();
    T_BallPosition* rack = T_BallPosition::S();
    rec->Shot(83, {}, 20, 0.5f, 0, {}, {});
    rec->Replay(0.2f);
    // 6 frames are 0.1 s of the 0.2 s delay; the 8 after them bring it to 14/60 = 0.233 s, past
    // the start.
    d->Frames(6);
    EXPECT_FALSE(s->m_BallRecReplay) << "still within the delay";
    d->Frames(8);
    EXPECT_TRUE(s->m_BallRecReplay);
    EXPECT_GT(rack->m_Balls[0]->Body()->velocity().Magnitude(), 1.0f) << "the stroke was replayed";
    d->Frames(10);
    EXPECT_TRUE(s->m_BallRecReplay) << "no keyframes: it waits";
    EXPECT_EQ(rec->m_Idx, 0);

    U_BallRec::INFO k;
    k.m_Time = 0.1f;
    // Ball i is placed at x = -2 + i, which puts ball 1 at -1 for the check below.
    for (uint8_t i = 0; i < 3; ++i)
        k.m_Balls.push_back({i, {-2.0f + i, 0.3075f, 1}, {}, {0, 0, 0}});
    // A received message is accepted during a replay, unlike a sample of the table through
    // Add(true).
    ASSERT_TRUE(rec->Add(U_BallRec::ToMessage(k)));
    d->Frames(1);
    EXPECT_EQ(rec->m_Idx, 1) << "its time had passed: applied at once";
    EXPECT_NEAR(rack->m_Balls[1]->transform()->position().x, -1.0f, 1e-4f);
    rec->Stop();
    EXPECT_FALSE(s->m_BallRecReplay);
}

} // namespace
