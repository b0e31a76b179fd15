// The HUD's ball pictures by path: the eight-ball set by number, the carom sets by colour, and
// nothing for a path that names no ball.

#include "game/scenes/TableDressing.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The colour at the picture's centre, a little towards the bottom right (off the highlight).
std::array<int, 4> Centre(const eng::Texture& t) {
    const size_t i = (static_cast<size_t>(t.height * 6 / 10) * static_cast<size_t>(t.width) +
                      static_cast<size_t>(t.width * 6 / 10)) *
                     4;
    return {t.pixels[i], t.pixels[i + 1], t.pixels[i + 2], t.pixels[i + 3]};
}

TEST(TableDressing, BallPicturesByPath) {
    const auto cue = TableDressing::BallPicture("Textures/Ball_HUD/Ball_16");
    const auto eight = TableDressing::BallPicture("Textures/Ball_HUD/Ball_08");
    const auto yellow = TableDressing::BallPicture("Textures/Ball_HUD/Carom_02");
    const auto red = TableDressing::BallPicture("Textures/Ball_HUD/Carom_03");
    ASSERT_TRUE(cue && eight && yellow && red);
    EXPECT_GT(Centre(*cue)[2], 150);   // white
    EXPECT_LT(Centre(*eight)[0], 60);  // black
    EXPECT_LT(Centre(*yellow)[2], 80); // yellow: little blue
    EXPECT_GT(Centre(*yellow)[1], 120);
    EXPECT_LT(Centre(*red)[1], 60); // red
    EXPECT_EQ(Centre(*red)[3], 255);
    EXPECT_EQ(cue->pixels[3], 0) << "the corners are transparent";

    for (const char* bad :
         {"Textures/Ball_HUD/Ball_17", "Textures/Ball_HUD/Ball_00", "Textures/Ball_HUD/Carom_04",
          "Textures/Ball_HUD/Ball_1", "ui/button", "Textures/Ball_HUD/"})
        EXPECT_FALSE(TableDressing::BallPicture(bad)) << bad;
}

} // namespace
