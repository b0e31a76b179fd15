#include "game/scenes/StrokeSet.h"

#include "engine/core/Time.h"
#include "engine/math/Random.h"

#include <algorithm>

std::vector<SetStroke> MakeStrokeSet(GameType type, int count, std::uint32_t seed) {
    // Placed balls keep to the middle of the table (sizes from assets/tables), away from the
    // cushions and the pockets.
    const bool eight = type == GameType::PRACTICE_BALL8 || type == GameType::RANKING_BALL8;
    const bool four =
        type == GameType::PRACTICE_KOR_MEDIUM_BALL4 || type == GameType::RANKING_KOR_MEDIUM_BALL4;
    eng::Random rng(seed);
    std::vector<SetStroke> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SetStroke s;
        s.step = i % 2 == 0 ? 0.0028f : 0.0038f;
        s.rackSeed = rng.NextUInt32();
        const bool racked = i % 4 == 0;
        if (!racked) {
            // Within about four fifths of the half length and three quarters of the half width.
            const float hx = eight ? 9.0f : (four ? 9.5f : 11.0f);
            const float hz = eight ? 4.2f : (four ? 4.6f : 5.3f);
            std::vector<int> numbers;
            if (eight) {
                numbers.push_back(16);
                const int objects = rng.Range(1, 7); // 1..6
                for (int k = 0; k < objects; ++k) {
                    int n;
                    do
                        n = rng.Range(1, 16);
                    while (std::find(numbers.begin(), numbers.end(), n) != numbers.end());
                    numbers.push_back(n);
                }
            } else {
                numbers = four ? std::vector<int>{0, 10, 20, 30} : std::vector<int>{0, 10, 20};
            }
            for (const int n : numbers) {
                eng::Vector2 p;
                bool clear;
                do {
                    p = {rng.Range(-hx, hx), rng.Range(-hz, hz)};
                    clear = true;
                    for (const auto& [m, q] : s.balls)
                        clear = clear && (p - q).SqrMagnitude() > 1.0f; // a ball and a half apart
                } while (!clear);
                s.balls.emplace_back(n, p);
            }
        }
        if (racked && eight) {
            // A break from the head spot: straight into the rack, give or take a degree.
            s.stroke = {.angle = rng.Range(89.0f, 91.0f),
                        .spin = {rng.Range(-0.2f, 0.2f), rng.Range(-0.3f, 0.3f)},
                        .power = rng.Range(0.75f, 1.0f),
                        .cutFollow = rng.Range(0.0f, 1.0f)};
        } else {
            s.stroke = {.angle = rng.Range(0.0f, 360.0f),
                        .spin = {rng.Range(-0.8f, 0.8f), rng.Range(-0.8f, 0.8f)},
                        .power = rng.Range(0.15f, 0.95f),
                        .cutFollow = rng.Range(0.0f, 1.0f)};
        }
        out.push_back(std::move(s));
    }
    return out;
}

bool SetUpStroke(ShotSimulator& sim, const SetStroke& s) {
    sim.world().MakeCurrent();
    eng::Time::SetFixedDeltaTime(s.step);
    if (s.balls.empty()) {
        sim.Rerack(s.rackSeed);
        return true;
    }
    return sim.PlaceBalls(s.balls);
}
