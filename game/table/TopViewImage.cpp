/*
 * Paints a table into an RGB pixel buffer and saves it as a PNG. Canvas converts table units to
 * pixels and clips; Write layers rails, cushions, bed and pockets, then the balls, each covering
 * what was painted before, so the order of the calls decides what stays visible.
 */
#include "game/table/TopViewImage.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// Rows run from the top of the picture down, three bytes a pixel, all black at first.
struct Canvas {
    int w, h;
    float scale, x0, z0; // pixels per unit; the table point at pixel (0, 0)
    std::vector<std::uint8_t> px;

    Canvas(int width, int height, float s, float left, float top)
        : w(width), h(height), scale(s), x0(left), z0(top), px(static_cast<size_t>(width * height * 3), 0) {}

    // Drops points outside the picture. The shapes rely on this, as they may run over an edge or
    // follow a ball that left the table.
    void Put(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::uint8_t* p = &px[static_cast<size_t>((y * w + x) * 3)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    // Table (x, z) to pixels: x to the right, z upwards.
    float Px(float x) const { return (x - x0) * scale; }
    float Py(float z) const { return (z0 - z) * scale; }
    // Takes the corners in either order. Rounding outwards covers partly touched pixels, and the
    // larger z gives the upper row because z points up.
    void Rect(float xa, float za, float xb, float zb, Rgb c) {
        const int ax = static_cast<int>(std::floor(Px(std::min(xa, xb)))),
                  bx = static_cast<int>(std::ceil(Px(std::max(xa, xb))));
        const int ay = static_cast<int>(std::floor(Py(std::max(za, zb)))),
                  by = static_cast<int>(std::ceil(Py(std::min(za, zb))));
        for (int y = ay; y < by; ++y)
            for (int x = ax; x < bx; ++x)
                Put(x, y, c);
    }
    // Tests pixel centres, hence the 0.5, over a square one pixel wider than the disc so that
    // rounding cuts nothing off.
    void Disc(float cx, float cz, float r, Rgb c) {
        const float px0 = Px(cx), py0 = Py(cz), pr = r * scale;
        for (int y = static_cast<int>(py0 - pr) - 1; y <= static_cast<int>(py0 + pr) + 1; ++y)
            for (int x = static_cast<int>(px0 - pr) - 1; x <= static_cast<int>(px0 + pr) + 1; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - px0, dy = static_cast<float>(y) + 0.5f - py0;
                if (dx * dx + dy * dy <= pr * pr) Put(x, y, c);
            }
    }
    void Line(float xa, float za, float xb, float zb, Rgb c) {
        const float ax = Px(xa), ay = Py(za), bx = Px(xb), by = Py(zb);
        // One step more than the longer side in pixels, so neighbouring steps are at most a pixel
        // apart and the line has no gaps. It is at least 1, which keeps the division valid for a
        // line of no length.
        const int n = static_cast<int>(std::max(std::fabs(bx - ax), std::fabs(by - ay))) + 1;
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const int x = static_cast<int>(ax + (bx - ax) * t), y = static_cast<int>(ay + (by - ay) * t);
            // The extra pixels to the right and below thicken the line.
            Put(x, y, c);
            Put(x + 1, y, c);
            Put(x, y + 1, c);
        }
    }
};

// Carom goes by tens: 0 to 9 white, 10 to 19 yellow, higher red. In eight-ball 16 is white and the
// others, counted from 1, repeat after eight, so 9 shares the colour of 1.
Rgb BallColour(int number, bool eightBall) {
    if (!eightBall) {
        switch (number / 10) {
        case 0:
            return {250, 250, 250};
        case 1:
            return {250, 210, 40};
        default:
            return {220, 30, 30};
        }
    }
    static const Rgb colours[] = {{250, 210, 40}, {30, 60, 200}, {220, 30, 30}, {110, 40, 150},
                                  {240, 120, 20}, {20, 130, 60}, {120, 30, 30}, {20, 20, 20}};
    if (number == 16) return {250, 250, 250};
    return colours[(number - 1) % 8];
}

} // namespace

bool TopViewImage::Write(const std::string& file, const TableData& table, const std::vector<Ball>& balls,
                         bool eightBall, std::string& error) {
    const float X = table.m_BoxSize.x, Z = table.m_BoxSize.z;
    const float w = table.m_Geometry.cushionWidth;
    const float margin = w + 0.6f;
    const float scale = 40;
    // The default table gives 1225 by 656 pixels: (28.435 + 2 * 1.1) * 40 = 1225.4, with the
    // fraction cut off.
    const int width = static_cast<int>((X + 2 * margin) * scale),
              height = static_cast<int>((Z + 2 * margin) * scale);
    Canvas c(width, height, scale, -X / 2 - margin, Z / 2 + margin);
    c.Rect(-X / 2 - margin, -Z / 2 - margin, X / 2 + margin, Z / 2 + margin, {90, 50, 25}); // rails
    c.Rect(-X / 2 - w, -Z / 2 - w, X / 2 + w, Z / 2 + w, {20, 90, 40});                     // cushions
    c.Rect(-X / 2, -Z / 2, X / 2, Z / 2, {30, 120, 60});                                    // bed
    // Hole centres use the same formulas as TableGeometry::Build and must change with them, or the
    // picture no longer matches the colliders.
    if (table.m_Geometry.pockets) {
        const TableData::Pockets& pk = *table.m_Geometry.pockets;
        const float cc = pk.cornerMouth / std::sqrt(2.0f);
        const float e = (-cc + std::sqrt(2 * pk.cornerHoleRadius * pk.cornerHoleRadius - cc * cc)) / 2;
        const float s = pk.sideMouth / 2;
        const float es = std::sqrt(pk.sideHoleRadius * pk.sideHoleRadius - s * s);
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                c.Disc(sx * (X / 2 + e), sz * (Z / 2 + e), pk.cornerHoleRadius, {10, 10, 10});
        for (float sz : {-1.0f, 1.0f})
            c.Disc(0, sz * (Z / 2 + es), pk.sideHoleRadius, {10, 10, 10});
    }
    const float r = table.m_Radius * 0.5f;
    // Later balls are painted over earlier ones. A path of one point draws no line, and an empty
    // one draws nothing.
    for (const Ball& b : balls) {
        const Rgb col = BallColour(b.number, eightBall);
        for (size_t i = 1; i < b.path.size(); ++i)
            c.Line(b.path[i - 1].x, b.path[i - 1].z, b.path[i].x, b.path[i].z, col);
        if (!b.path.empty() && b.onTable) {
            // The smaller coloured disc leaves a black rim: 12.3 against about 10.5 pixels in
            // radius by default.
            c.Disc(b.path.back().x, b.path.back().z, r, {0, 0, 0});
            c.Disc(b.path.back().x, b.path.back().z, r * 0.85f, col);
        }
    }
    // The last argument is the length of a row in bytes, as rows are packed without padding.
    // `error` is set only on failure.
    if (!stbi_write_png(file.c_str(), width, height, 3, c.px.data(), width * 3)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}
