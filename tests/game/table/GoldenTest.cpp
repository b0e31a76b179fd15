// Pins a handful of strokes by a hash of their final table (every ball's number, position bits
// and whether it is on the table, and the number of physics steps). The simulation uses only
// + - * / sqrt, our own trigonometry and our own generator, so these hold in the optimised
// and the sanitizer build alike, and with another compiler. Change them only with a reason
// (a deliberate change of the ball model or the tables) stated in the commit message.

#include "engine/core/Log.h"
#include "game/scenes/ShotSimulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Golden {
    const char* name;
    GameType type;
    std::uint32_t seed;
    std::vector<std::pair<int, eng::Vector2>> balls; // empty: racked
    ShotSimulator::Stroke stroke;
    std::uint64_t hash;
};

std::uint64_t Hash(const ShotSimulator::Result& r) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    for (const auto& b : r.balls) {
        mix(&b.number, sizeof b.number);
        mix(&b.position.x, sizeof(float));
        mix(&b.position.y, sizeof(float));
        mix(&b.position.z, sizeof(float));
        const unsigned char on = b.onTable;
        mix(&on, 1);
    }
    mix(&r.steps, sizeof r.steps);
    return h;
}

const Golden kGolden[] = {
    {"three-cushion round the table",
     GameType::PRACTICE_WORLD_LARGE_CUSHION3,
     1,
     {},
     {62, {0.3f, 0.2f}, 0.55f, 0.5f},
     0x2462a280fbda5208ull},
    {"three-cushion draw",
     GameType::PRACTICE_WORLD_LARGE_CUSHION3,
     1,
     {},
     {80, {0, -0.8f}, 0.7f, 0.2f},
     0xc8954fb7d8eb764aull},
    {"four-ball with side",
     GameType::PRACTICE_KOR_MEDIUM_BALL4,
     1,
     {},
     {30, {-0.5f, 0.5f}, 0.8f, 0.9f},
     0xcc9cd02c63f74648ull},
    {"eight-ball break", GameType::PRACTICE_BALL8, 4, {}, {90, {0, 0}, 1, 0.5f}, 0x3f860e392aa0f493ull},
    {"eight-ball cut to a corner",
     GameType::PRACTICE_BALL8,
     1,
     {{16, {-3, -2}}, {8, {6, 2.5f}}, {3, {2, -3}}},
     {70, {0.4f, 0.6f}, 0.6f, 0.5f},
     0x741bb1e0e6119758ull},
};

TEST(GoldenTest, StrokesEndOnTheSameTableEveryTime) {
    eng::LogCapture quiet;
    for (const Golden& g : kGolden) {
        ShotSimulator::Options o;
        o.type = g.type;
        o.seed = g.seed;
        ShotSimulator sim(o);
        ASSERT_TRUE(sim.ok());
        if (!g.balls.empty()) {
            ASSERT_TRUE(sim.PlaceBalls(g.balls));
        }
        const ShotSimulator::Result r = sim.Shoot(g.stroke);
        ASSERT_TRUE(r.stopped) << g.name;
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(Hash(r)));
        EXPECT_EQ(Hash(r), g.hash) << g.name << ": " << text;
    }
}

} // namespace
