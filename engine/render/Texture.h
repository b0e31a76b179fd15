#pragma once
// Textures as the game describes them: a named picture of a size and format, a render
// target a camera draws into, and a cube of six faces for reflections. Plain descriptions:
// the renderer creates the GPU objects for them when it draws.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class TextureFormat { RGBA32, RGB24, ARGB32, Depth };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    bool mipmap = false;
    // Pictures made on the CPU (procedural textures, glyph pages, loaded PNGs): width × height
    // RGBA bytes, rows from the top. Empty for a texture the GPU fills (a render target).
    std::vector<uint8_t> pixels;
    bool repeat = false;  // wrap (tiled cloth, wood) rather than clamp at the edges
    bool filter = true;   // bilinear, else nearest
    uint32_t version = 1; // bump after changing the pixels

    // A CPU picture of the given size, every pixel `rgba` (0xRRGGBBAA).
    static std::shared_ptr<Texture> MakeImage(std::string name, int width, int height, uint32_t rgba = 0);
    void SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        uint8_t* p =
            &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
};

// A texture a camera renders into (a sky face, a mirror).
class RenderTexture : public Texture {
public:
    int depthBits = 16;

    static std::shared_ptr<RenderTexture> Make(std::string name, int width, int height, int depthBits = 16) {
        auto t = std::make_shared<RenderTexture>();
        t->name = std::move(name);
        t->width = width;
        t->height = height;
        t->depthBits = depthBits;
        return t;
    }
};

// Six square faces, in the order +x, −x, +y, −y, +z, −z (face index 0..5).
class Cubemap : public Texture {
public:
    static constexpr int kFaces = 6;

    static std::shared_ptr<Cubemap> Make(std::string name, int size, TextureFormat format, bool mipmap) {
        auto t = std::make_shared<Cubemap>();
        t->name = std::move(name);
        t->width = t->height = size;
        t->format = format;
        t->mipmap = mipmap;
        return t;
    }
};

} // namespace eng
