// Every sound the table plays by name has a recipe, and each is audible and within full scale.

#include "game/scenes/ClientSounds.h"
#include "engine/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

TEST(ClientSounds, EverySoundTheGamePlaysHasAnAudibleRecipe) {
    std::set<std::string> names;
    for (const eng::SoundRecipe& r : GameSoundRecipes()) {
        names.insert(r.name);
        const auto samples = eng::SoundSynth::Render(r, 22050);
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << r.name;
        EXPECT_LE(peak, 1.0f) << r.name;
    }
    for (const char* n : {"CueBall", "BallBall", "Cushion", "InPocket1", "3cushion", "tick", "Balloon"})
        EXPECT_TRUE(names.count(n)) << n;
}
