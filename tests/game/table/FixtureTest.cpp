// The outcomes of a seeded set of strokes on each table (game/scenes/StrokeSet: breaks and
// racked openings, placed balls, both physics steps), pinned bit for bit: every ball's number,
// place on the table and position bits, the step count, and the event list (kind, balls, time,
// and a hash of every event's point, normal and speeds). One simulator plays all the strokes
// of a table in turn, so nothing may carry over from one stroke to the next.
//
// After a deliberate change of the ball model, rewrite the files with
// BILLIARDS_WRITE_FIXTURES=1 (from the repository root) and say why in the commit.

#include "engine/core/Log.h"
#include "game/scenes/StrokeSet.h"
#include "game/table/SimCore.h"
#include "game/table/T_BallPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kStrokes = 200;
constexpr std::uint32_t kSeed = 20261224;

std::string Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", u);
    return text;
}

std::string Line(int index, const ShotSimulator::Result& r) {
    std::ostringstream out;
    out << "stroke " << index << " steps " << r.steps << " stopped " << r.stopped << "\nballs";
    for (const auto& b : r.balls) {
        out << ' ' << b.number << ':' << b.onTable;
        if (b.onTable)
            out << ':' << Bits(b.position.x) << ',' << Bits(b.position.y) << ',' << Bits(b.position.z);
    }
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        for (int k = 0; k < 4; ++k)
            h = (h ^ ((u >> (8 * k)) & 0xff)) * 1099511628211ull;
    };
    out << "\nevents " << r.events.size();
    for (const auto& e : r.events) {
        char time[32];
        std::snprintf(time, sizeof time, "%a", e.time);
        out << ' ' << static_cast<int>(e.e.kind) << ':' << e.e.ball << ':' << e.e.other << ':' << time;
        for (const float f : {e.e.point.x, e.e.point.y, e.e.point.z, e.e.normal.x, e.e.normal.y, e.e.normal.z,
                              e.e.speedBefore, e.e.otherSpeedBefore, e.e.speedAfter, e.e.otherSpeedAfter})
            mix(f);
    }
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h));
    out << "\nevent-hash " << hash << '\n';
    return out.str();
}

struct Table {
    const char* file;
    GameType type;
};

// The recorded strokes of a fixture file, without its header line.
bool ReadRecorded(const std::string& path, std::string& recorded) {
    std::ifstream in(path);
    if (!in.good()) return false;
    std::string header;
    std::getline(in, header);
    std::stringstream whole;
    whole << in.rdbuf();
    recorded = whole.str();
    return true;
}

class FixtureTest : public ::testing::TestWithParam<Table> {};

TEST_P(FixtureTest, StrokesEndBitForBitAsRecorded) {
    eng::LogCapture quiet;
    const Table& t = GetParam();
    ShotSimulator::Options o;
    o.type = t.type;
    o.fixedStep = 0.0028f;
    ShotSimulator sim(o);
    ASSERT_TRUE(sim.ok());
    const std::vector<SetStroke> strokes = MakeStrokeSet(t.type, kStrokes, kSeed);
    std::vector<std::string> lines;
    for (size_t i = 0; i < strokes.size(); ++i) {
        ASSERT_TRUE(SetUpStroke(sim, strokes[i])) << i;
        lines.push_back(Line(static_cast<int>(i), sim.Shoot(strokes[i].stroke)));
    }
    const std::string path = std::string("tests/game/table/fixtures/") + t.file;
    if (std::getenv("BILLIARDS_WRITE_FIXTURES")) {
        std::ofstream out(path);
        out << "# " << kStrokes << " strokes of the stroke set (seed " << kSeed << ") on "
            << GameTypeName(t.type) << "\n";
        for (const std::string& l : lines)
            out << l;
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::string recorded;
    ASSERT_TRUE(ReadRecorded(path, recorded)) << path << " (run from the repository root)";
    size_t at = 0;
    int differ = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string expected = recorded.substr(at, lines[i].size());
        at += lines[i].size();
        if (expected != lines[i] && ++differ <= 3)
            ADD_FAILURE() << GameTypeName(t.type) << " stroke " << i << ":\nrecorded " << expected
                          << "now      " << lines[i];
    }
    EXPECT_EQ(differ, 0) << "strokes that differ from " << path;
    EXPECT_EQ(at, recorded.size()) << "the file holds more strokes than the set";
}

// The same strokes through the simulation core alone: the core's inputs from the table at
// rest (PrepareCore, no cue and no frames), one call, the outcome's own final state and events
// against the files. The outcome is then written back (and the rack's backup taken, as the
// cue does) so that the next stroke starts from the table the simulator's own strokes leave.
TEST_P(FixtureTest, CoreAloneEndsBitForBitAsRecorded) {
    eng::LogCapture quiet;
    const Table& t = GetParam();
    ShotSimulator::Options o;
    o.type = t.type;
    o.fixedStep = 0.0028f;
    ShotSimulator sim(o);
    ASSERT_TRUE(sim.ok());
    std::string recorded;
    ASSERT_TRUE(ReadRecorded(std::string("tests/game/table/fixtures/") + t.file, recorded))
        << t.file << " (run from the repository root)";
    const std::vector<SetStroke> strokes = MakeStrokeSet(t.type, kStrokes, kSeed);
    SimCore core;
    SimOutcome out;
    size_t at = 0;
    int differ = 0;
    for (size_t i = 0; i < strokes.size(); ++i) {
        ASSERT_TRUE(SetUpStroke(sim, strokes[i])) << i;
        SimState state;
        SimStroke stroke;
        ASSERT_TRUE(sim.PrepareCore(strokes[i].stroke, state, stroke)) << i;
        sim.rack().BackupBeforeShot(); // as the cue keeps it: a carom re-rack puts this table back
        core.Simulate(state, sim.Table(), stroke, out);
        ShotSimulator::Result r;
        r.steps = out.steps;
        r.stopped = out.stopped;
        for (const SimBall& b : out.state.balls)
            r.balls.push_back({b.number, b.position, b.active});
        for (const SimEvent& e : out.events)
            r.events.push_back({e.time - state.time, e.e});
        const std::string line = Line(static_cast<int>(i), r);
        if (recorded.compare(at, line.size(), line) != 0 && ++differ <= 3)
            ADD_FAILURE() << GameTypeName(t.type) << " stroke " << i << ":\nrecorded "
                          << recorded.substr(at, line.size()) << "now      " << line;
        at += line.size();
        ShotSimulator::Result applied;
        sim.ApplyCore(state, out, applied);
        sim.rack().StopAllBalls();
        sim.rack().SleepAllBalls();
    }
    EXPECT_EQ(differ, 0) << "strokes that differ from " << t.file;
}

// Simulators on several threads at once (bots and the server's checks run them so): each
// thread builds its own simulator at the same moment as the others and plays the first
// strokes of a table's set, which must end as recorded. Anything the simulators share
// unguarded (a registry, a sound or task cache, a generator) breaks this: a crash, a hang
// or other bits.
TEST(FixtureThreadsTest, SimulatorsOnSeveralThreadsEndAsRecorded) {
    eng::LogCapture quiet;
    constexpr int kThreadStrokes = 10;
    const Table tables[] = {{"three-cushion.txt", GameType::PRACTICE_WORLD_LARGE_CUSHION3},
                            {"four-ball.txt", GameType::PRACTICE_KOR_MEDIUM_BALL4},
                            {"eight-ball.txt", GameType::PRACTICE_BALL8}};
    constexpr int kThreads = 6; // two per table
    std::vector<std::string> recorded(std::size(tables));
    for (size_t t = 0; t < std::size(tables); ++t)
        ASSERT_TRUE(ReadRecorded(std::string("tests/game/table/fixtures/") + tables[t].file, recorded[t]))
            << tables[t].file << " (run from the repository root)";
    std::vector<std::string> played(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([&, k] {
            const Table& t = tables[k % std::size(tables)];
            const std::vector<SetStroke> strokes = MakeStrokeSet(t.type, kStrokes, kSeed);
            ShotSimulator::Options o;
            o.type = t.type;
            o.fixedStep = 0.0028f;
            start.arrive_and_wait();
            ShotSimulator sim(o);
            if (!sim.ok()) return;
            for (int i = 0; i < kThreadStrokes; ++i) {
                if (!SetUpStroke(sim, strokes[i])) return;
                played[k] += Line(i, sim.Shoot(strokes[i].stroke));
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int k = 0; k < kThreads; ++k) {
        const std::string& expected = recorded[k % std::size(tables)];
        EXPECT_EQ(played[k], expected.substr(0, played[k].size())) << "thread " << k;
        EXPECT_EQ(std::count(played[k].begin(), played[k].end(), '\n'), 4 * kThreadStrokes)
            << "thread " << k << " did not play all its strokes";
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, FixtureTest,
                         ::testing::Values(Table{"three-cushion.txt",
                                                 GameType::PRACTICE_WORLD_LARGE_CUSHION3},
                                           Table{"four-ball.txt", GameType::PRACTICE_KOR_MEDIUM_BALL4},
                                           Table{"eight-ball.txt", GameType::PRACTICE_BALL8}),
                         [](const ::testing::TestParamInfo<Table>& p) {
                             std::string n = p.param.file;
                             return n.substr(0, n.find('-'));
                         });

} // namespace
