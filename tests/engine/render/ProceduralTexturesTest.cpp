// A ball's number reads the right way round from outside the ball: the engine's camera has
// x to the right of y up when it looks along +z, so a viewer facing the number spot on +z (looking
// along −z) has −x on the right. The seven's top-right stroke must lie there.

#include "engine/render/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The texel of the ball skin in the direction d (the sphere mesh's mapping: u from +z towards
// +x round the pole axis, v up from the south pole; rows from the top).
const uint8_t* TexelAt(const eng::Texture& t, float dx, float dy, float dz) {
    const float n = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= n, dy /= n, dz /= n;
    float u = std::atan2(dx, dz) / (2 * 3.14159265f);
    if (u < 0) u += 1;
    const float v = std::asin(dy) / 3.14159265f + 0.5f;
    const int x = std::min(t.width - 1, static_cast<int>(u * static_cast<float>(t.width)));
    const int y = std::min(t.height - 1, static_cast<int>((1 - v) * static_cast<float>(t.height)));
    return &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
}

TEST(ProceduralTextures, ANumberReadsTheRightWayRoundFromOutside) {
    eng::BallSkin skin;
    skin.base = {0.9f, 0.5f, 0.1f, 1};
    skin.number = 7;
    const auto t = eng::ProceduralTextures::Ball(skin, 512);
    // Row 1 of the seven ("....#"): dark at its right end, white at its left; a glyph pixel is
    // 0.16 spot radii, the spot 0.72 of the ball's radius across its tangent plane.
    const float across = 0.32f * 0.72f, up = 0.32f * 0.72f;
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side > 0 ? "spot on +z" : "spot on -z");
        // The viewer's right on the spot facing +z is −x; on the one facing −z it is +x.
        const uint8_t* right = TexelAt(*t, -side * across, up, side);
        const uint8_t* left = TexelAt(*t, side * across, up, side);
        EXPECT_LT(right[0], 60) << "the seven's stroke on the viewer's right";
        EXPECT_GT(left[0], 200);
        EXPECT_GT(left[2], 200) << "white on the left";
    }
}

} // namespace
