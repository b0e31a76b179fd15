// The client drawn headless (SDL's offscreen driver through Mesa's software renderer), checked
// where a fault would show: the cloth fills the table, each ball has its colour where the
// game's camera puts it, the aiming guide is drawn along the aim, a popup covers the centre, and
// text of all three scripts is drawn with real glyphs.

#include "engine/render/Png.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Shot {
    nlohmann::json report;
    std::shared_ptr<eng::Texture> picture;
};

struct Rgb {
    int r, g, b;
};

Shot Take(const std::string& args, const std::string& name) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("billiards-shot-" + std::to_string(getpid()) + "-" + name + ".png"))
                                 .string();
    const auto run =
        testsupport::RunCommand("SDL_AUDIODRIVER=dummy " + testsupport::ProgramPath("billiards") +
                                " --screenshot " + file + " " + args);
    Shot s;
    EXPECT_EQ(run.status, 0) << run.err;
    const auto line = run.out.find('{');
    if (line == std::string::npos) {
        ADD_FAILURE() << "no report: " << run.out << run.err;
        return s;
    }
    s.report = nlohmann::json::parse(run.out.substr(line));
    s.picture = eng::ReadPng(file);
    std::filesystem::remove(file);
    EXPECT_TRUE(s.picture) << "no picture from " << args;
    return s;
}

// The mean colour of the (2k+1)² pixels round a point.
Rgb At(const eng::Texture& t, double x, double y, int k = 1) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int dy = -k; dy <= k; ++dy)
        for (int dx = -k; dx <= k; ++dx) {
            const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
            if (px < 0 || py < 0 || px >= t.width || py >= t.height) continue;
            const uint8_t* p =
                &t.pixels[(static_cast<size_t>(py) * static_cast<size_t>(t.width) + static_cast<size_t>(px)) *
                          4];
            r += p[0], g += p[1], b += p[2], ++n;
        }
    if (n == 0) return {0, 0, 0};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

bool IsCloth(Rgb c, bool pool) {
    return pool ? (c.g > c.r + 40 && c.g > c.b + 15) : (c.b > c.r + 60 && c.b > c.g + 20);
}

bool NearBall(const nlohmann::json& report, double x, double y) {
    for (const auto& b : report["balls"])
        if (std::hypot(b["x"].get<double>() - x, b["y"].get<double>() - y) < b["r"].get<double>() * 2.5)
            return true;
    return false;
}

// A ball's colour by its number, from the top where the light falls.
bool BallLooksRight(int number, bool pool, Rgb c) {
    const bool white =
        std::min({c.r, c.g, c.b}) > 100 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 40;
    // Yellow by its hue, so that the shaded side of a small racked ball still counts.
    const bool yellow = c.r > 90 && c.g > 70 && c.r >= c.g && c.b < c.g - 50;
    const bool red = c.r > c.g + 70 && c.r > c.b + 70;
    const bool black = c.r < 100 && c.g < 100 && c.b < 100;
    if (!pool) return number / 10 == 0 ? white : number / 10 == 1 ? yellow : red;
    if (number == 16) return white;
    if (number == 8) return black;
    if (number == 1) return yellow;
    if (number == 3) return red;
    return true; // the others are checked for being drawn at all: not cloth
}

class TableShot : public testing::TestWithParam<const char*> {};

TEST_P(TableShot, ClothFillsTheTableAndEachBallHasItsColourWhereItLies) {
    const std::string table = GetParam();
    const bool pool = table == "eight-ball";
    const Shot s = Take("--table " + table + " --size 960x540", table);
    ASSERT_TRUE(s.picture);
    ASSERT_EQ(s.picture->width, 960);
    ASSERT_EQ(s.report["view"], "top");
    const auto cloth = s.report["cloth"];
    const double x0 = cloth[0], y0 = cloth[1], x1 = cloth[2], y1 = cloth[3];
    ASSERT_GT(x1 - x0, 400);
    // A grid over the playing area, clear of the balls and of the HUD's right-hand buttons.
    int samples = 0, felt = 0;
    for (int i = 1; i < 20; ++i)
        for (int j = 1; j < 10; ++j) {
            const double x = x0 + (x1 - x0) * i / 20, y = y0 + (y1 - y0) * j / 10;
            if (x > s.picture->width * 0.82 || NearBall(s.report, x, y)) continue;
            ++samples;
            felt += IsCloth(At(*s.picture, x, y), pool) ? 1 : 0;
        }
    EXPECT_GT(samples, 100);
    // Pockets and the eight-ball's head-string line may take a few.
    EXPECT_GE(felt, samples * 95 / 100) << felt << " of " << samples;

    ASSERT_EQ(s.report["balls"].size(), pool ? 16u : table == "four-ball" ? 4u : 3u);
    // The world holds the rack's balls and no others.
    EXPECT_EQ(s.report["ballObjects"].size(), s.report["balls"].size()) << s.report["ballObjects"].dump();
    for (const auto& b : s.report["balls"]) {
        const int number = b["number"];
        // Below and right of the centre, clear of the highlight: the ball's own colour.
        const Rgb c = At(*s.picture, b["x"].get<double>() + b["r"].get<double>() * 0.4,
                         b["y"].get<double>() + b["r"].get<double>() * 0.3, 0);
        // (The six and the fourteen are green on green cloth.)
        if (!(pool && (number == 6 || number == 14))) {
            EXPECT_FALSE(IsCloth(c, pool)) << "ball " << number << " is not drawn where it lies";
        }
        EXPECT_TRUE(BallLooksRight(number, pool, c))
            << "ball " << number << " has the colour " << c.r << "," << c.g << "," << c.b;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTable, TableShot, testing::Values("three-cushion", "four-ball", "eight-ball"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             std::string n = p.param;
                             return n == "three-cushion" ? std::string("ThreeCushion")
                                    : n == "four-ball"   ? std::string("FourBall")
                                                         : std::string("EightBall");
                         });

TEST(Screenshot, TheAimingGuideIsDrawnAlongTheAim) {
    const Shot s = Take("--scene aim", "aim");
    ASSERT_TRUE(s.picture);
    ASSERT_TRUE(s.report.contains("aim")) << s.report.dump();
    const auto aim = s.report["aim"];
    const double ax = aim[0], ay = aim[1], bx = aim[2], by = aim[3];
    ASSERT_GT(std::hypot(bx - ax, by - ay), 60);
    // Along the line past the cue ball: the dashes are white on the cloth.
    int bright = 0, samples = 0;
    for (int i = 30; i <= 90; ++i) {
        const double t = i / 100.0;
        const Rgb c = At(*s.picture, ax + (bx - ax) * t, ay + (by - ay) * t, 0);
        ++samples;
        bright += (c.r > 170 && c.g > 170 && c.b > 170) ? 1 : 0;
    }
    EXPECT_GT(bright, samples / 4) << bright << " of " << samples;
    // Beside the line there is only cloth.
    const double nx = -(by - ay) / std::hypot(bx - ax, by - ay),
                 ny = (bx - ax) / std::hypot(bx - ax, by - ay);
    const double mx = (ax + bx) / 2 + nx * 25, my = (ay + by) / 2 + ny * 25;
    EXPECT_TRUE(IsCloth(At(*s.picture, mx, my), false));
}

TEST(Screenshot, MidShotTheBallsHaveLeftTheirPlaces) {
    const Shot rest = Take("--scene aim", "rest");
    const Shot moving = Take("--scene break", "break");
    ASSERT_TRUE(rest.picture && moving.picture);
    // The cue ball is struck: it is no longer where it lay, and it is drawn where it is now.
    const auto& before = rest.report["balls"][0];
    const auto& after = moving.report["balls"][0];
    EXPECT_GT(std::hypot(after["x"].get<double>() - before["x"].get<double>(),
                         after["y"].get<double>() - before["y"].get<double>()),
              3);
    const Rgb c = At(*moving.picture, after["x"].get<double>() + after["r"].get<double>() * 0.3,
                     after["y"].get<double>() + after["r"].get<double>() * 0.3, 0);
    EXPECT_TRUE(BallLooksRight(0, false, c))
        << "the white ball is not drawn where it runs: " << c.r << "," << c.g << "," << c.b;
}

class TextShot : public testing::TestWithParam<const char*> {};

TEST_P(TextShot, APopupCoversTheCentreWithRealGlyphs) {
    const std::string lang = GetParam();
    const Shot s = Take("--scene popup --lang " + lang, "popup-" + lang);
    ASSERT_TRUE(s.picture);
    EXPECT_EQ(s.report["missingGlyphs"], 0);
    EXPECT_GT(s.report["glyphs"].get<int>(), 10);
    const int w = s.picture->width, h = s.picture->height;
    // The message box over the table: its dark body, not cloth, at the centre and round it.
    for (const auto& [fx, fy] : {std::pair{0.5, 0.55}, std::pair{0.4, 0.6}, std::pair{0.6, 0.6}}) {
        const Rgb c = At(*s.picture, w * fx, h * fy, 2);
        EXPECT_FALSE(IsCloth(c, false)) << lang << " at " << fx << "," << fy;
        EXPECT_LT(c.r + c.g + c.b, 300) << lang;
    }
    // The title and the message: rows across the box with light strokes on the dark body and
    // gaps between them (an empty box glyph or no text gives one or none).
    int textRows = 0;
    for (int y = h * 30 / 100; y < h * 70 / 100; ++y) {
        int runs = 0;
        bool in = false;
        for (int x = w * 25 / 100; x < w * 75 / 100; ++x) {
            const Rgb c = At(*s.picture, x, y, 0);
            const bool light = c.r + c.g + c.b > 450;
            if (light && !in) ++runs;
            in = light;
        }
        textRows += runs >= 4 ? 1 : 0;
    }
    EXPECT_GT(textRows, 8) << lang;
}

INSTANTIATE_TEST_SUITE_P(ThreeScripts, TextShot, testing::Values("en", "ko", "ja"));

// A caption longer than its button ("Move Ball", "Restart", and longer in other languages)
// wraps or shrinks to keep inside it: white strokes inside each button, none in the strips
// just beside it.
class CaptionShot : public testing::TestWithParam<const char*> {};

TEST_P(CaptionShot, ButtonCaptionsKeepInsideTheirButtons) {
    const std::string lang = GetParam();
    const Shot s = Take("--table eight-ball --frames 60 --lang " + lang, "captions-" + lang);
    ASSERT_TRUE(s.picture);
    const auto white = [&](int x, int y) {
        const Rgb c = At(*s.picture, x, y, 0);
        return std::min({c.r, c.g, c.b}) > 200;
    };
    ASSERT_GE(s.report["buttons"].size(), 5u) << s.report.dump();
    bool moveBall = false;
    for (const auto& b : s.report["buttons"]) {
        const std::string name = b["name"];
        moveBall = moveBall || name == "Btn_BallMove";
        const int x0 = static_cast<int>(b["rect"][0].get<double>()),
                  y0 = static_cast<int>(b["rect"][1].get<double>());
        const int x1 = static_cast<int>(b["rect"][2].get<double>()),
                  y1 = static_cast<int>(b["rect"][3].get<double>());
        int inside = 0, beside = 0;
        for (int y = y0 + (y1 - y0) / 4; y < y1 - (y1 - y0) / 4; ++y) {
            for (int x = x0 + 6; x < x1 - 6; ++x)
                inside += white(x, y) ? 1 : 0;
            for (int d = 3; d < 24; ++d) {
                if (x0 - d >= 0) beside += white(x0 - d, y) ? 1 : 0;
                if (x1 + d < s.picture->width) beside += white(x1 + d, y) ? 1 : 0;
            }
        }
        EXPECT_GT(inside, 20) << lang << " " << name << ": no caption drawn";
        EXPECT_EQ(beside, 0) << lang << " " << name << ": the caption runs out of its button";
    }
    EXPECT_TRUE(moveBall) << "the eight-ball table shows its ball-in-hand button";
}

INSTANTIATE_TEST_SUITE_P(ThreeScripts, CaptionShot, testing::Values("en", "ko", "ja"));

TEST(Screenshot, BadArgumentsAreRefused) {
    const auto run = testsupport::RunCommand(testsupport::ProgramPath("billiards") +
                                             " --screenshot /tmp/x.png --size 10x");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--size"), std::string::npos) << run.err;
}

} // namespace
