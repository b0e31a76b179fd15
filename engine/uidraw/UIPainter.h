#pragma once
// Draws the UI model over the table: every active widget under every UI root, through that
// root's UI camera, in order of its panel's depth, then its own depth, then creation order;
// clipped by the clipping panels above it; faded by its panel's alpha. What the model's
// tweens and anchors do to positions, sizes, colours and alpha shows because the painter
// reads the widgets as they are at the end of the frame. Pictures come by path (a texture
// widget's texturePath, a sprite's "atlas/name") from a library the game fills; text through
// FontLibrary in the current language's faces.

#include "engine/core/World.h"
#include "engine/render/GLRenderer.h"
#include "engine/ui/TextLayout.h"
#include "engine/uidraw/FontLibrary.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Label;
class Sprite;
class TextureWidget;
class Widget;

// Pictures by name: added by the game at start-up (procedural pictures, files), or made on
// first request by the resolver (a flag by its country code). `Pack` puts the pictures added
// so far into shared atlas pages, so the HUD's pictures (ball pictures, buttons, boxes) draw
// from one texture in one batch; a picture then is a region of its page.
class UITextureLibrary {
public:
    using Resolver = std::function<std::shared_ptr<Texture>(std::string_view name)>;
    // A picture as the painter draws it: a texture and the region of it, in texture
    // coordinates from the top left (the whole texture for a picture of its own).
    struct Picture {
        std::shared_ptr<Texture> texture;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        explicit operator bool() const { return texture != nullptr; }
    };
    void Add(std::string name, std::shared_ptr<Texture> texture) {
        m_Pictures[std::move(name)] = {std::move(texture)};
    }
    void SetResolver(Resolver r) { m_Resolver = std::move(r); }
    // None for an unknown name (reported once).
    Picture Get(std::string_view name);
    size_t size() const { return m_Pictures.size(); }

    // Packs every picture added so far that is at most `maxSide` pixels on each side and not
    // tiled into atlas pages of `pageSize` × `pageSize` ("UIAtlas"), each picture with a
    // one-pixel border of its own edge pixels (so filtering never blends in a neighbour).
    // Pictures added or resolved later stay on their own. Returns the number packed.
    static constexpr int kAtlasPage = 512;
    int Pack(int pageSize = kAtlasPage, int maxSide = 128);
    const std::vector<std::shared_ptr<Texture>>& atlasPages() const { return m_Pages; }

private:
    std::map<std::string, Picture, std::less<>> m_Pictures;
    std::set<std::string, std::less<>> m_Unknown;
    std::vector<std::shared_ptr<Texture>> m_Pages;
    Resolver m_Resolver;
};

class UIPainter {
public:
    UIPainter(GLRenderer& renderer, FontLibrary& fonts, UITextureLibrary& textures)
        : m_Renderer(renderer), m_Fonts(fonts), m_Textures(textures) {}

    // Draws every UI root of the world onto a screen of width × height pixels.
    void Paint(World& world, int width, int height);

    // What the last Paint drew.
    struct Stats {
        int widgets = 0;
        int glyphs = 0;
        int missingGlyphs = 0;
    };
    const Stats& stats() const { return m_Stats; }

private:
    struct Batch;
    void PaintTexture(const TextureWidget& w, Batch& b);
    void PaintSprite(const Sprite& s, Batch& b);
    void PaintLabel(const Label& l, Batch& b);
    void PrepareLabel(const Label& l, Batch& b);
    void Quad(Batch& b, const std::shared_ptr<Texture>& tex, const Vector2 corners[4], float u0, float v0,
              float u1, float v1, Color c);
    // The same with u, v given within a picture (0..1 across it), mapped to its region.
    void Quad(Batch& b, const UITextureLibrary::Picture& pic, const Vector2 corners[4], float u0, float v0,
              float u1, float v1, Color c);
    void Flush(Batch& b);

    // A label's lines as this frame lays them out, and the size they are drawn at.
    struct LaidOut {
        std::u32string text;
        std::vector<TextLine> lines;
        int pixelSize = 0;
    };

    GLRenderer& m_Renderer;
    FontLibrary& m_Fonts;
    UITextureLibrary& m_Textures;
    Stats m_Stats;
    std::map<const Label*, LaidOut> m_Layouts;
};

} // namespace eng
