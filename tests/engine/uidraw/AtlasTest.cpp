// The UI's pictures packed into an atlas page at start-up: every packed picture is found by its
// name as a region of one page holding exactly its pixels, with a border of its own edge
// pixels; regions never overlap; tiled or large pictures and those resolved later keep their
// own textures.

#include "engine/uidraw/UIPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A picture whose every pixel tells where it lies: (index, x, y, 255).
std::shared_ptr<eng::Texture> Marked(int index, int w, int h) {
    auto t = eng::Texture::MakeImage("p" + std::to_string(index), w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, static_cast<uint8_t>(index), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    return t;
}

const uint8_t* PixelOf(const eng::Texture& t, int x, int y) {
    return &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
}

TEST(UIAtlas, PacksPicturesIntoRegionsOfOnePageWithTheirOwnPixels) {
    eng::UITextureLibrary lib;
    const int sizes[][2] = {{64, 64}, {4, 4}, {128, 32}, {60, 80}, {16, 64}, {128, 128}};
    for (int i = 0; i < 6; ++i)
        lib.Add("pic" + std::to_string(i), Marked(i + 1, sizes[i][0], sizes[i][1]));
    auto tiled = Marked(50, 32, 32);
    tiled->repeat = true;
    lib.Add("tiled", tiled);
    lib.Add("large", Marked(51, 300, 20));
    EXPECT_EQ(lib.Pack(256, 128), 6);
    ASSERT_EQ(lib.atlasPages().size(), 1u) << "they fit one page of 256";

    std::vector<std::array<int, 4>> boxes;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto pic = lib.Get("pic" + std::to_string(i));
        ASSERT_TRUE(pic);
        ASSERT_EQ(pic.texture, lib.atlasPages()[0]);
        const int x0 = static_cast<int>(std::lround(pic.u0 * 256)),
                  y0 = static_cast<int>(std::lround(pic.v0 * 256));
        const int x1 = static_cast<int>(std::lround(pic.u1 * 256)),
                  y1 = static_cast<int>(std::lround(pic.v1 * 256));
        ASSERT_EQ(x1 - x0, sizes[i][0]);
        ASSERT_EQ(y1 - y0, sizes[i][1]);
        for (int y = 0; y < sizes[i][1]; ++y)
            for (int x = 0; x < sizes[i][0]; ++x) {
                const uint8_t* p = PixelOf(*pic.texture, x0 + x, y0 + y);
                ASSERT_TRUE(p[0] == i + 1 && p[1] == x && p[2] == y) << x << "," << y;
            }
        // The border repeats the edge: left of the first column is the first column again.
        if (x0 > 0) {
            EXPECT_EQ(PixelOf(*pic.texture, x0 - 1, y0 + 1)[1], 0);
        }
        if (y1 < 256) {
            EXPECT_EQ(PixelOf(*pic.texture, x0 + 1, y1)[2], sizes[i][1] - 1);
        }
        boxes.push_back({x0 - 1, y0 - 1, x1 + 1, y1 + 1});
    }
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            const bool apart = boxes[a][2] <= boxes[b][0] || boxes[b][2] <= boxes[a][0] ||
                               boxes[a][3] <= boxes[b][1] || boxes[b][3] <= boxes[a][1];
            EXPECT_TRUE(apart) << a << " and " << b << " overlap";
        }
    // Tiled and large pictures stay whole on their own textures.
    for (const char* alone : {"tiled", "large"}) {
        const auto pic = lib.Get(alone);
        ASSERT_TRUE(pic) << alone;
        EXPECT_NE(pic.texture, lib.atlasPages()[0]) << alone;
        EXPECT_EQ(pic.u0, 0);
        EXPECT_EQ(pic.u1, 1);
    }
    // A picture that does not fit the page left goes onto a new page.
    for (int i = 0; i < 4; ++i)
        lib.Add("more" + std::to_string(i), Marked(60 + i, 120, 120));
    EXPECT_EQ(lib.Pack(256, 128), 4);
    EXPECT_EQ(lib.atlasPages().size(), 2u);
    EXPECT_FALSE(lib.Get("nothing")) << "an unknown name";
}

} // namespace
