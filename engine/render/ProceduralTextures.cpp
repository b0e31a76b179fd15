#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void Put(Texture& t, int x, int y, Color c) {
    t.SetPixel(x, y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A smooth hash noise on a tiling lattice of `period` cells.
float Hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

float Noise(float x, float y, int period) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const auto at = [period](int i, int j) {
        return Hash(((i % period) + period) % period, ((j % period) + period) % period);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

const char* const kDigits[10][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
};

// The colour of a ball's surface in direction d (unit; y up, the equator in x–z).
Color BallColour(const BallSkin& skin, float dx, float dy, float dz) {
    Color c = skin.base;
    if (skin.stripe.a > 0 && std::fabs(dy) < 0.5f) c = skin.stripe;
    if (skin.marker.a > 0) {
        // Two dots on the axis through the poles' sides (±x), so a rolling ball shows its turn.
        for (float sx : {1.0f, -1.0f})
            if (dx * sx > 0.985f) c = skin.marker;
    }
    if (skin.number > 0) {
        // Spots facing ±z on the equator, the number drawn in them.
        for (float sz : {1.0f, -1.0f}) {
            const float cosA = dz * sz;
            if (cosA < 0.80f) continue;
            c = Color::white();
            // Tangent-plane coordinates of the spot, in units of its radius, x to the right of a
            // viewer facing it from outside (for the +z spot that is −x: a camera has x to
            // the right of y up when it looks along +z).
            const float px = -(dx * sz) / cosA / 0.72f, py = dy / cosA / 0.72f;
            const int digits = skin.number >= 10 ? 2 : 1;
            const float cell = 0.16f; // one bitmap pixel
            const float w = static_cast<float>(digits * 6 - 1) * cell, h = 7 * cell;
            const float gx = (px + w / 2) / cell, gy = (h / 2 - py) / cell;
            if (gx < 0 || gy < 0 || gx >= static_cast<float>(digits * 6) || gy >= 7) continue;
            const int col = static_cast<int>(gx), row = static_cast<int>(gy);
            const int which = col / 6, x = col % 6;
            const int digit = digits == 2 ? (which == 0 ? skin.number / 10 : skin.number % 10) : skin.number;
            if (x < 5 && ProceduralTextures::DigitPixel(digit, x, row)) c = {0.08f, 0.08f, 0.08f, 1};
        }
    }
    return c;
}

} // namespace

bool ProceduralTextures::DigitPixel(int digit, int x, int y) {
    if (digit < 0 || digit > 9 || x < 0 || x > 4 || y < 0 || y > 6) return false;
    return kDigits[digit][y][x] == '#';
}

std::shared_ptr<Texture> ProceduralTextures::Ball(const BallSkin& skin, int width) {
    const int height = width / 2;
    auto t = Texture::MakeImage("Ball", width, height);
    t->repeat = true;
    // 3 × 3 samples a pixel keep the number's edges smooth.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color sum{0, 0, 0, 0};
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 3) /
                                    static_cast<float>(width);
                    const float v = 1 - (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 3) /
                                            static_cast<float>(height);
                    const float theta = u * 2 * kPi, phi = (v - 0.5f) * kPi;
                    const Color c = BallColour(skin, std::cos(phi) * std::sin(theta), std::sin(phi),
                                               std::cos(phi) * std::cos(theta));
                    sum = {sum.r + c.r / 9, sum.g + c.g / 9, sum.b + c.b / 9, 1};
                }
            Put(*t, x, y, sum);
        }
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::BallPicture(const BallSkin& skin, int size) {
    auto t = Texture::MakeImage("BallPicture", size, size, 0);
    const float r = static_cast<float>(size) / 2 - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = (static_cast<float>(x) + 0.5f - static_cast<float>(size) / 2) / r;
            const float py = (static_cast<float>(size) / 2 - static_cast<float>(y) - 0.5f) / r;
            const float d2 = px * px + py * py;
            if (d2 > 1.0f) continue;
            const float pz = std::sqrt(1 - d2);
            // Seen from -z... the spot faces the viewer: view along -z onto the +z side.
            Color c = BallColour(skin, px, py, pz);
            const float light = 0.55f + 0.45f * std::max(0.0f, -0.35f * px + 0.45f * py + 0.82f * pz);
            const float spec = std::pow(std::max(0.0f, -0.3f * px + 0.5f * py + 0.81f * pz), 40.0f);
            c = {c.r * light + spec, c.g * light + spec, c.b * light + spec, 1};
            const float edge = std::clamp((1 - std::sqrt(d2)) * r, 0.0f, 1.0f);
            c.a = edge;
            Put(*t, x, y, c);
        }
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::Cloth(Color colour, int size) {
    auto t = Texture::MakeImage("Cloth", size, size);
    t->repeat = true;
    t->mipmap = true;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float n = 0.5f * Noise(fx / 32, fy / 32, size / 32) +
                            0.3f * Noise(fx / 8, fy / 8, size / 8) + 0.2f * Hash(x, y);
            const float k = 0.9f + 0.2f * n;
            Put(*t, x, y, {colour.r * k, colour.g * k, colour.b * k, 1});
        }
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::Wood(Color light, Color dark, int size) {
    auto t = Texture::MakeImage("Wood", size, size);
    t->repeat = true;
    t->mipmap = true;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float warp = 3.0f * Noise(fx / 64, fy / 16, size / 16);
            const float rings = 0.5f + 0.5f * std::sin((fy / static_cast<float>(size) * 12 + warp) * 2 * kPi);
            const float grain = 0.15f * Noise(fx / 2, fy / 24, size / 2);
            Put(*t, x, y, Mix(light, dark, std::clamp(rings * 0.7f + grain, 0.0f, 1.0f)));
        }
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::Cue(int height) {
    auto t = Texture::MakeImage("Cue", 8, height);
    const Color butt{0.16f, 0.07f, 0.03f, 1}, ring{0.85f, 0.75f, 0.4f, 1}, shaft{0.93f, 0.82f, 0.62f, 1};
    const Color ferrule{0.97f, 0.97f, 0.95f, 1}, tip{0.15f, 0.35f, 0.75f, 1};
    for (int y = 0; y < height; ++y) {
        const float v = 1 - (static_cast<float>(y) + 0.5f) / static_cast<float>(height); // 0 butt, 1 tip
        Color c = v < 0.38f ? butt : shaft;
        if ((v > 0.10f && v < 0.115f) || (v > 0.36f && v < 0.38f) || (v > 0.40f && v < 0.405f)) c = ring;
        if (v > 0.975f) c = ferrule;
        if (v > 0.992f) c = tip;
        for (int x = 0; x < 8; ++x)
            Put(*t, x, y, c);
    }
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::SoftDisc(int size) {
    auto t = Texture::MakeImage("SoftDisc", size, size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float d = std::sqrt(px * px + py * py);
            const float a = std::clamp(1 - d, 0.0f, 1.0f);
            Put(*t, x, y, {0, 0, 0, a * a * (3 - 2 * a)});
        }
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::Ring(int size, float thickness) {
    auto t = Texture::MakeImage("Ring", size, size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float d = std::sqrt(px * px + py * py);
            const float edge = std::fabs(d - (1 - thickness)) / thickness;
            const float a = std::clamp((1 - edge) * static_cast<float>(size) * thickness / 2, 0.0f, 1.0f);
            Put(*t, x, y, {1, 1, 1, a});
        }
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::Dash(int length) {
    auto t = Texture::MakeImage("Dash", length, 4, 0);
    t->repeat = true;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < length; ++x)
            Put(*t, x, y, {1, 1, 1, x < length * 6 / 10 ? 1.0f : 0.0f});
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::RoundedRect(int width, int height, int radius) {
    auto t = Texture::MakeImage("RoundedRect", width, height, 0);
    const float r = static_cast<float>(radius);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float cx = std::clamp(px, r, static_cast<float>(width) - r);
            const float cy = std::clamp(py, r, static_cast<float>(height) - r);
            const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
            Put(*t, x, y, {1, 1, 1, std::clamp(r - d + 0.5f, 0.0f, 1.0f)});
        }
    return t;
}

std::shared_ptr<Texture> ProceduralTextures::Circle(int size) {
    auto t = RoundedRect(size, size, size / 2);
    t->name = "Circle";
    return t;
}

} // namespace eng
