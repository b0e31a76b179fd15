// Random strokes on every table, from racks and from random layouts: no value goes NaN, no
// ball ends outside the table (or anywhere but a pocket), and every shot is at rest within 60
// s of game time. 2,000 strokes per table in an optimised build; the unoptimised (sanitizer)
// build runs 100. BILLIARDS_PROPERTY_STROKES sets the count.

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/CupCollider.h"
#include "game/scenes/ShotSimulator.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

int Strokes() {
    if (const char* env = std::getenv("BILLIARDS_PROPERTY_STROKES")) return std::max(1, std::atoi(env));
#ifdef __OPTIMIZE__
    return 2000;
#else
    return 100;
#endif
}

class PropertyTest : public ::testing::TestWithParam<GameType> {};

TEST_P(PropertyTest, RandomStrokesStayFiniteOnTheTableAndStop) {
    const GameType type = GetParam();
    const bool eight = type == GameType::PRACTICE_BALL8;
    ShotSimulator::Options o;
    o.type = type;
    o.maxSeconds = 60;
    ShotSimulator sim(o);
    ASSERT_TRUE(sim.ok());
    const eng::Vector3 box = sim.box().m_BoxSize;
    struct Pocket {
        float x, z, r;
    };
    std::vector<Pocket> pockets;
    for (eng::GameObject* g : sim.world().FindGameObjectsWithTag("Pocket"))
        if (auto* cup = g->GetComponent<eng::CupCollider>())
            pockets.push_back({g->transform()->position().x, g->transform()->position().z, cup->radius()});
    EXPECT_EQ(pockets.size(), eight ? 6u : 0u);
    eng::LogCapture quiet; // balls rolling over a pocket's rim may meet the bed anew: logged, expected
    const float r = sim.box().m_Radius * 0.5f;
    eng::Random random(20260101u + static_cast<unsigned>(type));
    std::vector<int> numbers;
    for (const auto& b : sim.rack().m_Balls)
        numbers.push_back(b->m_BallNumber);
    if (eight) numbers = {16, 1, 2, 3, 8, 9, 12, 15}; // a thinned-out table for the random layouts
    const int count = Strokes();
    for (int i = 0; i < count; ++i) {
        std::string layout = "rack";
        if (i % 2 == 0) {
            sim.Rerack(static_cast<std::uint32_t>(i));
        } else {
            // Random places, no two balls touching.
            std::vector<std::pair<int, eng::Vector2>> balls;
            for (int n : numbers) {
                for (int attempt = 0; attempt < 100; ++attempt) {
                    const eng::Vector2 at{random.Range(-box.x / 2 + r, box.x / 2 - r),
                                          random.Range(-box.z / 2 + r, box.z / 2 - r)};
                    bool clear = true;
                    for (const auto& [m, p] : balls)
                        clear = clear && (at - p).SqrMagnitude() > 4.2f * r * r;
                    if (clear) {
                        balls.emplace_back(n, at);
                        break;
                    }
                }
            }
            ASSERT_TRUE(sim.PlaceBalls(balls));
            layout = "random layout";
        }
        const ShotSimulator::Stroke stroke{random.Range(0.0f, 360.0f),
                                           {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)},
                                           random.Range(0.0f, 1.0f),
                                           random.Range(0.0f, 1.0f)};
        const ShotSimulator::Result result = sim.Shoot(stroke);
        const std::string what = std::string(GameTypeName(type)) + " stroke " + std::to_string(i) + " (" +
                                 layout + ", angle " + std::to_string(stroke.angle) + ", power " +
                                 std::to_string(stroke.power) + ")";
        ASSERT_TRUE(result.stopped) << what << " still moving after 60 s";
        ASSERT_LE(result.time, 60.0) << what;
        for (const auto& b : result.balls) {
            const eng::Vector3 p = b.position;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                << what << " ball " << b.number;
            if (!b.onTable) {
                ASSERT_TRUE(eight) << what << ": a carom ball left the table, ball " << b.number;
                continue;
            }
            // Inside the cushions' noses, or (eight-ball) resting in a pocket's mouth: over the
            // circle of its hole widened by a ball.
            bool inMouth = false;
            for (const Pocket& pocket : pockets) {
                const float dx = p.x - pocket.x, dz = p.z - pocket.z;
                inMouth = inMouth || dx * dx + dz * dz <= (pocket.r + r) * (pocket.r + r);
            }
            if (!inMouth) {
                ASSERT_LE(std::fabs(p.x), box.x / 2 - r + 1e-3f)
                    << what << " ball " << b.number << " at z " << p.z;
                ASSERT_LE(std::fabs(p.z), box.z / 2 - r + 1e-3f)
                    << what << " ball " << b.number << " at x " << p.x;
            }
            ASSERT_NEAR(p.y, r, 0.01f) << what << " ball " << b.number;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, PropertyTest,
                         ::testing::Values(GameType::PRACTICE_WORLD_LARGE_CUSHION3,
                                           GameType::PRACTICE_KOR_MEDIUM_BALL4, GameType::PRACTICE_BALL8),
                         [](const auto& param) { return std::string(GameTypeName(param.param)); });

} // namespace
