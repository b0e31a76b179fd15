// The rack, the map's dimensions and the table's data, on the real tables.

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/web/WebTransport.h"
#include "game/online/U_Settings.h"
#include "game/scenes/MapScenes.h"
#include "game/scenes/ShotSimulator.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/TableData.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"
#include "game/table/U_MapSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace eng;

namespace {

// The rack tests start from a simulator made here. A setup that fails is recorded by EXPECT, which
// does not end the test, so the pointer is returned either way. What the tests read through
// rack(), box() and world() belongs to the simulator, so it has to outlive those references.
std::unique_ptr<ShotSimulator> Make(GameType type, std::uint32_t seed = 1) {
    ShotSimulator::Options o;
    o.type = type;
    o.seed = seed;
    auto sim = std::make_unique<ShotSimulator>(o);
    EXPECT_TRUE(sim->ok());
    return sim;
}

// Keeps the remote settings off the network: nothing is ever answered.
struct SilentTransport final : WebTransport {
    // Start moves each request in and nothing takes one out, so Pending() only grows and Poll()
    // has nothing to deliver.
    std::vector<WebRequestPtr> held;
    void Start(WebRequestPtr request) override { held.push_back(std::move(request)); }
    void Poll() override {}
    std::size_t Pending() const override { return held.size(); }
};

// The 8 is neither a solid nor a stripe, and the cue ball's 16 is outside both ranges, so either
// of them on a back corner fails the rack test below.
bool Solid(int n) {
    return n >= 1 && n <= 7;
}
bool Stripe(int n) {
    return n >= 9 && n <= 15;
}

// Numbers and names are compared in the order of m_Balls, because other code finds a ball by its
// index there. The two differ: red has index 2 but number 20.
TEST(RackTest, BallsPerDiscipline) {
    struct Case {
        GameType type;
        std::vector<int> numbers;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {GameType::PRACTICE_WORLD_LARGE_CUSHION3, {0, 10, 20}, {"WHITE", "YELLOW", "RED"}},
        {GameType::RANKING_KOR_MEDIUM_BALL4, {0, 10, 20, 30}, {"WHITE", "YELLOW", "RED1", "RED2"}},
    };
    for (const Case& c : cases) {
        auto sim = Make(c.type);
        std::vector<int> numbers;
        std::vector<std::string> names;
        for (const auto& b : sim->rack().m_Balls) {
            numbers.push_back(b->m_BallNumber);
            names.push_back(b->GO()->name());
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(names, c.names);
        // Carom takes the record's ball size from the table.
        EXPECT_FLOAT_EQ(BALL::S()->m_BallRadius, sim->box().m_Radius * 100);
        EXPECT_EQ(sim->rack().GetWhiteBall(), sim->rack().m_Balls[0].Get());
    }
    // Three-cushion start: white on the right side spot, yellow on the head spot, red on the foot spot.
    auto sim = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    const D_MapBox& box = sim->box();
    const float X = box.m_BoxSize.x, Z = box.m_BoxSize.z;
    // White stands a quarter of the length from the centre on the head side, and a little less
    // than an eighth of the width off the long axis.
    EXPECT_EQ(sim->rack().m_StartBallPositions[0], Vector3(-X / 4, 0.3075f, -0.9789f * Z / 8));
    EXPECT_EQ(sim->rack().m_StartBallPositions[1], box.GetHeadSpot());
    EXPECT_EQ(sim->rack().m_StartBallPositions[2], box.GetFootSpot());
}

// Whatever the shuffle gives: the 8 in the middle of the third row, one solid and one stripe
// on the back corners, every number once, the cue ball last; two racks differ in x, not in z.
TEST(RackTest, EightBallRackInvariantsOverManyShuffles) {
    auto sim = Make(GameType::PRACTICE_BALL8);
    T_BallPosition& rack = sim->rack();
    // Stops the test here on a wrong count, since the fixed indices up to 15 below would run past
    // the end of the list.
    ASSERT_EQ(rack.m_Balls.size(), 16u);
    EXPECT_EQ(rack.m_Balls[15]->m_BallNumber, 16);
    EXPECT_EQ(rack.GetWhiteBall()->m_BallNumber, 16);
    std::vector<Vector3> previous;
    for (int i = 0; i < 300; ++i) {
        // Racks the same balls again in the same simulator, so anything left over from the
        // previous rack would show in the checks too.
        rack.StartBalls();
        std::set<int> seen;
        for (int k = 0; k < 15; ++k)
            seen.insert(rack.m_Balls[static_cast<size_t>(k)]->m_BallNumber);
        // Fifteen different numbers with 1 as the lowest and 15 as the highest can only be 1 to
        // 15, each once.
        ASSERT_EQ(seen.size(), 15u);
        ASSERT_EQ(*seen.begin(), 1);
        ASSERT_EQ(*seen.rbegin(), 15);
        // The rows begin at indices 0, 1, 3, 6 and 10. The third row is thus 3, 4, 5 with 4 in its
        // middle, and the back row runs from 10 to 14, its two corners.
        ASSERT_EQ(rack.m_Balls[4]->m_BallNumber, 8);
        const int a = rack.m_Balls[10]->m_BallNumber, b = rack.m_Balls[14]->m_BallNumber;
        ASSERT_TRUE((Solid(a) && Stripe(b)) || (Stripe(a) && Solid(b))) << a << " " << b;
        ASSERT_EQ(rack.m_Balls[4]->GO()->name(), "8");
        std::vector<Vector3> pos = rack.m_StartBallPositions;
        for (const Vector3& p : pos)
            ASSERT_FLOAT_EQ(p.y, 0.2557f);
        // The first pass has nothing to compare with, so 300 racks give 299 comparisons.
        if (!previous.empty()) {
            bool xDiffers = false;
            for (size_t k = 0; k < 15; ++k) {
                ASSERT_EQ(pos[k].z, previous[k].z);
                // One ball with another x is enough. A single ball may draw the same jitter twice,
                // so it would be wrong to ask for a difference in each.
                xDiffers = xDiffers || pos[k].x != previous[k].x;
            }
            ASSERT_TRUE(xDiffers);
            // The cue ball's place has no jitter and must come out the same every time.
            ASSERT_EQ(pos[15], previous[15]);
        }
        previous = pos;
    }
    // The triangle: apex on the foot spot less its jitter, rows towards the foot.
    const D_MapBox& box = sim->box();
    EXPECT_LE(previous[0].x, box.m_BoxSize.x / 4);
    EXPECT_GE(previous[0].x, box.m_BoxSize.x / 4 - box.m_GapX * box.m_XZ_Factor);
    // The back row has five balls centred on z = 0, so its last one lies two ball widths out. With
    // a width of 0.5114 that is 1.0228 times m_GapZ.
    EXPECT_NEAR(previous[14].z, 2 * box.m_Radius * box.m_GapZ, 1e-5f);
    EXPECT_FLOAT_EQ(previous[15].x, -box.m_BoxSize.x / 4);
}

// Compares the bodies' positions as well as the numbers, so both the shuffle and the jitter have
// to follow from the seed.
TEST(RackTest, SameSeedSameRack) {
    auto a = Make(GameType::PRACTICE_BALL8, 42);
    std::vector<std::pair<int, Vector3>> first;
    for (const auto& b : a->rack().m_Balls)
        first.emplace_back(b->m_BallNumber, b->Body()->position());
    // The first simulator is gone before the second is built, so the second rack starts afresh and
    // the two never share the game's single instances.
    a.reset();
    auto b = Make(GameType::PRACTICE_BALL8, 42);
    std::vector<std::pair<int, Vector3>> second;
    for (const auto& ball : b->rack().m_Balls)
        second.emplace_back(ball->m_BallNumber, ball->Body()->position());
    EXPECT_EQ(first, second);
}

TEST(RackTest, Ball8UpdateNumbersNeedsAFullList) {
    auto sim = Make(GameType::PRACTICE_BALL8);
    T_BallPosition& rack = sim->rack();
    std::vector<int> before;
    for (const auto& b : rack.m_Balls)
        before.push_back(b->m_BallNumber);
    // One entry short, and all of them 3, so even a partial update would show up in the comparison
    // with the numbers from before.
    const std::vector<int> fourteen(14, 3);
    rack.Ball8_UpdateNumbers(&fourteen);
    rack.Ball8_UpdateNumbers(nullptr);
    std::vector<int> after;
    for (const auto& b : rack.m_Balls)
        after.push_back(b->m_BallNumber);
    EXPECT_EQ(after, before);
    // This order puts 5 at index 10 and 1 at index 14, two solids on the back corners. A given
    // order is taken as it stands; the corner rule belongs to the shuffle alone.
    const std::vector<int> order{15, 14, 13, 12, 8, 10, 9, 11, 7, 6, 5, 4, 3, 2, 1};
    rack.Ball8_UpdateNumbers(&order);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(rack.m_Balls[i]->m_BallNumber, order[i]);
    // The list covers only the fifteen object balls, and the cue ball keeps its number.
    EXPECT_EQ(rack.m_Balls[15]->m_BallNumber, 16);
}

TEST(RackTest, TheMatchRackIsTheSameOnTwoDevicesAndSleepsUntilTheBreak) {
    // Two devices, racked from their own clocks, given the server's order.
    const std::vector<int> order{15, 14, 13, 12, 8, 10, 9, 11, 7, 6, 5, 4, 3, 2, 1};
    const auto lay = [](std::uint32_t seed, const std::vector<int>& numbers) {
        auto sim = Make(GameType::PRACTICE_BALL8, seed);
        sim->rack().Ball8_MatchRack(numbers);
        std::vector<std::pair<int, Vector3>> out;
        for (const auto& b : sim->rack().m_Balls) {
            EXPECT_TRUE(b->Body()->IsSleeping()) << b->m_BallNumber;
            out.emplace_back(b->m_BallNumber, b->Body()->position());
        }
        // Still there, to the bit, after a second of the table's own steps and the cue ball's
        // placement before the break (which holds the others and lets them go).
        sim->rack().ShowBallController_Ball8(true);
        sim->Run(0.5);
        sim->rack().ShowBallController_Ball8(false);
        sim->Run(0.5);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(sim->rack().m_Balls[i]->Body()->position(), out[i].second) << i;
        return out;
    };
    const auto a = lay(5, order);
    EXPECT_EQ(a, lay(77, order));
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(a[i].first, order[i]);
    // The jitter follows the order: another order lies otherwise.
    std::vector<int> other = order;
    std::swap(other[0], other[1]);
    const auto b = lay(5, other);
    EXPECT_NE(a[2].second, b[2].second);
    // A short list leaves the rack as it was.
    auto sim = Make(GameType::PRACTICE_BALL8, 9);
    const Vector3 apex = sim->rack().m_Balls[0]->Body()->position();
    sim->rack().Ball8_MatchRack(std::vector<int>(14, 3));
    EXPECT_EQ(sim->rack().m_Balls[0]->Body()->position(), apex);
}

TEST(RackTest, PhysicsStepFollowsTheGame) {
    auto sim = Make(GameType::PRACTICE_BALL8);
    T_BallPosition& rack = sim->rack();
    U_State* st = U_State::S();
    struct Case {
        bool network, high;
        float step;
    };
    // The shorter step needs both a network game and the high setting; either one alone stays at
    // 0.0038.
    for (const Case c : {Case{false, true, 0.0038f}, Case{false, false, 0.0038f}, Case{true, true, 0.0028f},
                         Case{true, false, 0.0038f}}) {
        // Set before SetPhysics, whose choice of step depends on it.
        st->m_NetworkGamePlaying = c.network;
        rack.SetPhysics(c.high);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), c.step) << c.network << c.high;
    }
    rack.SetPhysicsNormal();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.015f);
    // The last case left the network flag on, so SetPhysics(true) would now give 0.0028. Staying
    // at 0.015 shows that m_PhysicsTest blocks the change. It is cleared again below, or the
    // remote steps could not take effect either.
    rack.m_PhysicsTest = true;
    rack.SetPhysics(true);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.015f) << "the frame-rate measurement keeps its step";
    rack.m_PhysicsTest = false;
    // The remote settings' steps, never below 0.002 s.
    GameObject* g = sim->world().CreateObject("settings");
    U_Settings* settings = g->AddComponentWith<U_Settings>(
        [](U_Settings& s) { s.m_Web = std::make_unique<WebClient>(std::make_unique<SilentTransport>()); });
    J_Settings doc;
    // fixedDeltaTime0 serves the high setting and fixedDeltaTime1 the other. The first is below
    // the floor and comes out as 0.002, the second is above it and is used unchanged.
    doc.fixedDeltaTime0 = 0.001f;
    doc.fixedDeltaTime1 = 0.005f;
    settings->m_Info = doc;
    st->m_NetworkGamePlaying = true;
    rack.SetPhysics(true);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.002f);
    rack.SetPhysics(false);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.005f);
}

TEST(RackTest, IsBallStopedWithAnUpwardSpeed) {
    auto sim = Make(GameType::PRACTICE_BALL8);
    T_BallPosition& rack = sim->rack();
    EXPECT_TRUE(rack.IsBallStoped());
    Rigidbody* rb = rack.m_Balls[3]->Body();
    rb->SetVelocity({0.05f, 0.35f, 0}); // slower than m_VelSleep overall? no: 0.35 > 0.15
    EXPECT_FALSE(rack.IsBallStoped());
    // The overall speed is about 0.13, under the limit of 0.15, so only the upward part of 0.12
    // can keep the ball counted as moving. Both parts of m_MinVelocityY are set alike, so the
    // limit is the same whichever applies: 0.1 is exceeded, 0.3 is not.
    rb->SetVelocity({0, 0.12f, 0.05f}); // below m_VelSleep, but bouncing up faster than m_MinVelocityY
    rack.m_MinVelocityY = {0.1f, 0.1f};
    EXPECT_FALSE(rack.IsBallStoped());
    rack.m_MinVelocityY = {0.3f, 0.3f};
    EXPECT_TRUE(rack.IsBallStoped());
    // 0.149 and 0.151 sit just either side of m_VelSleep and pin the limit at 0.15.
    rb->SetVelocity({0.149f, 0, 0});
    EXPECT_TRUE(rack.IsBallStoped());
    rb->SetVelocity({0.151f, 0, 0});
    EXPECT_FALSE(rack.IsBallStoped());
    rack.m_Balls[3]->GO()->SetActive(false); // a pocketed ball does not count
    EXPECT_TRUE(rack.IsBallStoped());
}

// A ball falling through a pocket is taken off the table by its own frame work, which may run
// after the cue's rest test in the same frame (behaviour order differs between a match and a
// simulator). Counted as moving, it held the stroke open for one more frame on one device
// only, and the slow balls crept on there: the two tables parted by a thousandth of a unit.
TEST(RackTest, ABallFallingThroughAPocketIsNotAMovingBall) {
    auto sim = Make(GameType::PRACTICE_BALL8);
    T_BallPosition& rack = sim->rack();
    U_Ball* ball = rack.m_Balls[3];
    const eng::Vector3 pocket = sim->box().GetPocketPos()[0];
    struct Case {
        float y;
        bool stopped;
    } cases[] = {{-0.4f, false}, {-0.49f, false}, {-0.51f, true}, {-0.6f, true}};
    for (const Case& c : cases) {
        ball->SetPosition({pocket.x, c.y, pocket.z});
        ball->Body()->SetVelocity({0.2f, -12, 0.1f});
        EXPECT_EQ(rack.IsBallStoped(), c.stopped) << c.y;
    }
}

TEST(RackTest, BackupAndRestore) {
    auto sim = Make(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    T_BallPosition& rack = sim->rack();
    rack.BackupBeforeShot();
    // A copy, so the expected places stay put whatever the later calls do to m_Last.
    const std::vector<Vector3> before = rack.m_Last.m_Pos;
    U_Ball* white = rack.m_Balls[0].Get();
    // Disturbs three separate things, a position, an active flag and m_Proc, and RestoreLast has
    // to bring back each of them.
    white->SetPosition({3, 0.3075f, 2});
    rack.m_Balls[2]->GO()->SetActive(false);
    white->m_Proc = false;
    rack.RestoreLast();
    // The body and the transform each hold a position. If only one were restored, the physics and
    // the drawn ball would disagree.
    EXPECT_EQ(white->Body()->position(), before[0]);
    EXPECT_EQ(white->TR()->position(), before[0]);
    EXPECT_TRUE(rack.m_Balls[2]->IsActive());
    EXPECT_TRUE(white->m_Proc);
    // The balls trade places but keep their indices: white is still m_Balls[0] and now stands
    // where yellow was.
    rack.ChangeWhiteYellow();
    EXPECT_EQ(rack.m_Balls[0]->Body()->position(), before[1]);
    EXPECT_EQ(rack.m_Balls[1]->Body()->position(), before[0]);
}

TEST(RackTest, FourBallThrowSendsEveryBallTowardsTheFoot) {
    auto sim = Make(GameType::PRACTICE_KOR_MEDIUM_BALL4);
    T_BallPosition& rack = sim->rack();
    rack.Ball4_ThrowBalls(false, true);
    EXPECT_EQ(U_State::S()->m_Ball4_Throw, U_State::BALL4_THROW::THROW);
    for (const auto& b : rack.m_Balls) {
        const Vector3 v = b->Body()->velocity();
        EXPECT_NEAR(v.Magnitude(), 30, 1e-3f);
        // With 2 across for 1 along, the share along x is 1 / sqrt(1 + 4), so 30 gives about 13.4.
        // A throw at a smaller angle has more, and a throw towards the head would be negative.
        EXPECT_GT(v.x, 30 / std::sqrt(5.0f) - 1e-3f); // at most 2 across per 1 along
    }
    rack.Ball4_ThrowBalls(false, false);
    EXPECT_EQ(U_State::S()->m_Ball4_Throw, U_State::BALL4_THROW::NONE);
}

// Uses a bare world with only the map box and the rack. Snooker has no rack of its own here, so
// the Ball4 set in the callback stands and four balls are made.
TEST(MapTest, AGameTheTablesDoNotPlayLeavesTheRackAsSet) {
    World world;
    PhysicsWorld physics(world);
    GameObject* g = world.CreateObject("map");
    world.Build([&] {
        g->AddComponentWith<D_MapBox>([](D_MapBox& b) { b.m_Type = GameType::PRACTICE_SNOOKER; });
        g->AddComponentWith<T_BallPosition>(
            [](T_BallPosition& r) { r.m_GameType = T_BallPosition::GameType::Ball4; });
    });
    EXPECT_EQ(T_BallPosition::S()->m_GameType, T_BallPosition::GameType::Ball4);
    EXPECT_EQ(T_BallPosition::S()->m_Balls.size(), 4u);
}

TEST(MapTest, PocketsAndSpots) {
    D_MapBox box;
    box.m_BoxSize = {20, 5, 10};
    box.m_Radius = 0.5f;
    box.m_PocketOffset = {1.1f, 1, 1.2f};
    box.m_CenterPocketOffsetZ = 0.3f;
    // Corner pockets scale the half sizes: 10 * 1.1 = 11 and 5 * 1.2 = 6. Side pockets add their
    // own offset to the half width instead: 5 + 0.3 = 5.3.
    const auto p = box.GetPocketPos();
    EXPECT_EQ(p[0], Vector3(-11, 0, 6));
    EXPECT_EQ(p[5], Vector3(11, 0, -6));
    EXPECT_EQ(p[1], Vector3(0, 0, 5.3f)); // the side pockets ignore the offset factors
    EXPECT_EQ(p[4], Vector3(0, 0, -5.3f));
    // Three quarters of the way from the centre to the foot cushion, 0.75 * 10 = 7.5, at a height
    // of half the ball width of 0.5.
    EXPECT_EQ(box.GetFootSpot2(), Vector3(7.5f, 0.25f, 0));
    EXPECT_EQ(box.GetSideSpot(true), Vector3(-5, 0.25f, -0.9789f * 10 / 8));
}

TEST(MapSettingsTest, EntriesByGameTypeAndDefaults) {
    World world;
    GameObject* g = world.CreateObject("settings");
    U_MapSettings* s = g->AddComponent<U_MapSettings>();
    ASSERT_TRUE(s->LoadFromAssets());
    EXPECT_EQ(s->m_Info.size(), 6u);
    const U_MapSettings::INFO eight = s->Get(GameType::RANKING_BALL8);
    EXPECT_EQ(eight.m_MapName, "RANKING_BALL8");
    EXPECT_FLOAT_EQ(eight.m_Ball.m_BallRadius, 51.14f);
    // A ball's radius in the scene is m_BallRadius / 200: 51.14 gives 0.2557, the height at which
    // the racked eight-ball balls stand.
    EXPECT_FLOAT_EQ(eight.m_Ball.m_Ball3DRadius(), 0.2557f);
    // A game without an entry gets a default INFO, not an error. The empty map name tells it
    // apart, and its other fields still hold usable defaults such as the shot power of 60.
    const U_MapSettings::INFO none = s->Get(GameType::RANKING_SNOOKER);
    EXPECT_TRUE(none.m_MapName.empty());
    EXPECT_FLOAT_EQ(none.m_Ball.m_MaxShotPower, 60);
}

TEST(TableDataTest, BadDataIsReportedAndGivesNone) {
    // In the last case the hole is 2 * 0.5 = 1 wide and the mouth 2, so the mouth could not fit
    // into the hole.
    const char* cases[] = {
        "not json",
        R"({"gameTypes":["RANKING_BALL8"]})",                                               // no mapBox
        R"({"mapBox":{"radius":-1},"geometry":{}})",                                        // negative size
        R"({"mapBox":{"boxSize":[1,2]},"geometry":{}})",                                    // two numbers
        R"({"mapBox":{},"geometry":{},"ball":{"m_NoSuchField":1}})",                        // unknown field
        R"({"mapBox":{},"geometry":{},"gameTypes":["RANKING_POOL"]})",                      // unknown game
        R"({"mapBox":{},"geometry":{"pockets":{"cornerMouth":2,"cornerHoleRadius":0.5}}})", // hole narrower
                                                                                            // than mouth
    };
    for (const char* text : cases) {
        // A new capture for each text, so a message logged for an earlier one cannot satisfy the
        // check.
        LogCapture capture;
        EXPECT_FALSE(TableData::Parse(text, "tables/x.json")) << text;
        EXPECT_TRUE(capture.Contains("tables/x.json")) << text;
    }
    // Two empty objects are enough, since the other fields have defaults. This shows that the bad
    // cases with both objects present fail for their one wrong entry.
    EXPECT_TRUE(TableData::Parse(R"({"mapBox":{},"geometry":{}})", "ok"));
    for (const std::string& name : TableData::TableNames())
        EXPECT_TRUE(TableData::Load(name)) << name;
}

} // namespace
