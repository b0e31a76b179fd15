#include "engine/uidraw/UIPainter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/UIRoot.h"

#include <algorithm>
#include <cmath>

namespace eng {

UITextureLibrary::Picture UITextureLibrary::Get(std::string_view name) {
    if (auto it = m_Pictures.find(name); it != m_Pictures.end()) return it->second;
    if (m_Unknown.count(name)) return {};
    std::shared_ptr<Texture> t = m_Resolver ? m_Resolver(name) : nullptr;
    if (t) {
        m_Pictures.emplace(std::string(name), Picture{t});
        return {t};
    }
    m_Unknown.emplace(name);
    Log::Warning("UI: no picture named \"" + std::string(name) + "\"");
    return {};
}

int UITextureLibrary::Pack(int pageSize, int maxSide) {
    // Tallest first, on shelves; each picture takes its size plus a border pixel all round.
    std::vector<std::pair<const std::string*, Picture*>> todo;
    for (auto& [name, pic] : m_Pictures) {
        const Texture* t = pic.texture.get();
        const bool whole = pic.u0 == 0 && pic.v0 == 0 && pic.u1 == 1 && pic.v1 == 1;
        if (!t || !whole || t->repeat || t->pixels.empty() || t->width > maxSide || t->height > maxSide ||
            t->width + 2 > pageSize || t->height + 2 > pageSize)
            continue;
        todo.emplace_back(&name, &pic);
    }
    std::stable_sort(todo.begin(), todo.end(), [](const auto& a, const auto& b) {
        return a.second->texture->height > b.second->texture->height;
    });
    int x = 0, y = 0, shelf = 0;
    std::shared_ptr<Texture> page;
    for (auto& [name, pic] : todo) {
        const Texture& t = *pic->texture;
        const int w = t.width + 2, h = t.height + 2;
        if (page && x + w > pageSize) x = 0, y += shelf, shelf = 0;
        if (!page || y + h > pageSize) {
            page = Texture::MakeImage("UIAtlas", pageSize, pageSize, 0);
            m_Pages.push_back(page);
            x = y = shelf = 0;
        }
        // The picture and its border: each border pixel repeats the nearest edge pixel.
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                const int sx = std::clamp(px - 1, 0, t.width - 1), sy = std::clamp(py - 1, 0, t.height - 1);
                const uint8_t* from = &t.pixels[(static_cast<size_t>(sy) * static_cast<size_t>(t.width) +
                                                 static_cast<size_t>(sx)) *
                                                4];
                uint8_t* to = &page->pixels[(static_cast<size_t>(y + py) * static_cast<size_t>(pageSize) +
                                             static_cast<size_t>(x + px)) *
                                            4];
                std::copy(from, from + 4, to);
            }
        const float size = static_cast<float>(pageSize);
        *pic = {page, static_cast<float>(x + 1) / size, static_cast<float>(y + 1) / size,
                static_cast<float>(x + 1 + t.width) / size, static_cast<float>(y + 1 + t.height) / size};
        x += w;
        shelf = std::max(shelf, h);
    }
    return static_cast<int>(todo.size());
}

struct UIPainter::Batch {
    Camera* camera = nullptr;
    int width = 0, height = 0;
    std::shared_ptr<Texture> texture;
    GLRenderer::ScissorRect scissor{0, 0, 0, 0};
    std::vector<GLRenderer::UIVertex> vertices;
    float alpha = 1;

    // A world point to overlay pixels (origin at the top left).
    Vector2 Screen(Vector3 world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, static_cast<float>(height) - s.y};
    }
};

namespace {

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

bool SameScissor(const GLRenderer::ScissorRect& a, const GLRenderer::ScissorRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

const UIRoot* RootOf(const GameObject* g) {
    for (; g; g = g->parent())
        if (const UIRoot* r = g->GetComponent<UIRoot>()) return r;
    return nullptr;
}

} // namespace

void UIPainter::Flush(Batch& b) {
    if (!b.vertices.empty())
        m_Renderer.DrawOverlay(b.texture, b.vertices.data(), b.vertices.size(), b.scissor);
    b.vertices.clear();
}

void UIPainter::Quad(Batch& b, const std::shared_ptr<Texture>& tex, const Vector2 c[4], float u0, float v0,
                     float u1, float v1, Color col) {
    if (tex != b.texture) {
        Flush(b);
        b.texture = tex;
    }
    const uint8_t r = Byte(col.r), g = Byte(col.g), bl = Byte(col.b), a = Byte(col.a * b.alpha);
    if (a == 0) return;
    // Corners: bottom-left, top-left, top-right, bottom-right; v runs down the picture.
    const GLRenderer::UIVertex q[4] = {{c[0].x, c[0].y, u0, v1, r, g, bl, a},
                                       {c[1].x, c[1].y, u0, v0, r, g, bl, a},
                                       {c[2].x, c[2].y, u1, v0, r, g, bl, a},
                                       {c[3].x, c[3].y, u1, v1, r, g, bl, a}};
    b.vertices.insert(b.vertices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

void UIPainter::Quad(Batch& b, const UITextureLibrary::Picture& pic, const Vector2 c[4], float u0, float v0,
                     float u1, float v1, Color col) {
    const float du = pic.u1 - pic.u0, dv = pic.v1 - pic.v0;
    Quad(b, pic.texture, c, pic.u0 + u0 * du, pic.v0 + v0 * dv, pic.u0 + u1 * du, pic.v0 + v1 * dv, col);
}

void UIPainter::PaintTexture(const TextureWidget& w, Batch& b) {
    UITextureLibrary::Picture tex{w.mainTexture};
    if (!tex.texture || tex.texture->pixels.empty())
        tex = w.texturePath.empty() ? UITextureLibrary::Picture{} : m_Textures.Get(w.texturePath);
    // A texture widget with no picture draws nothing (the touch area of the table).
    if (!tex) return;
    const auto corners = w.worldCorners();
    Vector2 c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = b.Screen(corners[static_cast<size_t>(i)]);
    const Rect uv = w.uvRect;
    // uvRect has its origin at the bottom left of the picture.
    Quad(b, tex, c, uv.x, 1 - (uv.y + uv.height), uv.x + uv.width, 1 - uv.y, w.color);
}

void UIPainter::PaintSprite(const Sprite& s, Batch& b) {
    if (s.spriteName().empty()) return;
    UITextureLibrary::Picture tex;
    if (s.atlas) tex = m_Textures.Get(s.atlas->name + "/" + s.spriteName());
    if (!tex) return;
    const auto k = s.worldCorners();
    Vector2 c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = b.Screen(k[static_cast<size_t>(i)]);
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (s.type == Sprite::Type::Filled && s.fillAmount() < 1) {
        const float f = std::clamp(s.fillAmount(), 0.0f, 1.0f);
        const auto lerp = [](Vector2 a, Vector2 z, float t) {
            return Vector2{a.x + (z.x - a.x) * t, a.y + (z.y - a.y) * t};
        };
        if (s.fillDirection == Sprite::FillDirection::Horizontal) {
            if (!s.invert) {
                c[2] = lerp(c[1], c[2], f), c[3] = lerp(c[0], c[3], f), u1 = f;
            } else {
                c[1] = lerp(c[2], c[1], f), c[0] = lerp(c[3], c[0], f), u0 = 1 - f;
            }
        } else if (s.fillDirection == Sprite::FillDirection::Vertical) {
            c[1] = lerp(c[0], c[1], f), c[2] = lerp(c[3], c[2], f), v0 = 1 - f;
        } else {
            // Radial: a fan from the centre, clockwise from the top, as triangles.
            if (tex.texture != b.texture) {
                Flush(b);
                b.texture = tex.texture;
            }
            const float du = tex.u1 - tex.u0, dv = tex.v1 - tex.v0;
            const Vector2 centre = lerp(c[0], c[2], 0.5f);
            const float rx = (c[2].x - c[0].x) / 2, ry = (c[0].y - c[2].y) / 2;
            const int steps = std::max(1, static_cast<int>(64 * f));
            const uint8_t r = Byte(s.color.r), g = Byte(s.color.g), bl = Byte(s.color.b),
                          a = Byte(s.color.a * b.alpha);
            for (int i = 0; i < steps; ++i) {
                const float a0 = 2 * 3.14159265f * f * static_cast<float>(i) / static_cast<float>(steps);
                const float a1 = 2 * 3.14159265f * f * static_cast<float>(i + 1) / static_cast<float>(steps);
                const auto at = [&](float ang) {
                    const float x = std::sin(ang), y = std::cos(ang);
                    return GLRenderer::UIVertex{centre.x + x * rx,
                                                centre.y - y * ry,
                                                tex.u0 + (0.5f + 0.5f * x) * du,
                                                tex.v0 + (0.5f - 0.5f * y) * dv,
                                                r,
                                                g,
                                                bl,
                                                a};
                };
                b.vertices.push_back(
                    {centre.x, centre.y, tex.u0 + 0.5f * du, tex.v0 + 0.5f * dv, r, g, bl, a});
                b.vertices.push_back(at(a0));
                b.vertices.push_back(at(a1));
            }
            return;
        }
    }
    Quad(b, tex, c, u0, v0, u1, v1, s.color);
}

namespace {
// The label's text size in screen pixels.
int PixelSize(const Label& l, Vector2 bl, Vector2 tl, Vector2 tr) {
    const float unit = l.height() > 0 ? std::fabs(bl.y - tl.y) / static_cast<float>(l.height())
                                      : std::fabs(tr.x - tl.x) / static_cast<float>(std::max(1, l.width()));
    return static_cast<int>(std::lround(static_cast<float>(l.fontSize) * unit));
}

float LineHeight(const FontLibrary::Metrics& m, int px) {
    return m.lineHeight > 0 ? m.lineHeight : static_cast<float>(px) * 1.2f;
}
} // namespace

void UIPainter::PrepareLabel(const Label& l, Batch& b) {
    // Lays the label out and rasterises its glyphs before anything is drawn, so a glyph page
    // changes at most once a frame, not between two draws that use it.
    if (l.text().empty()) return;
    const auto k = l.worldCorners();
    const Vector2 bl = b.Screen(k[0]), tl = b.Screen(k[1]), tr = b.Screen(k[2]);
    const int px = PixelSize(l, bl, tl, tr);
    if (px < 2) return;
    const std::string language = Localization::language();
    const bool bold = l.font == "Title";
    LaidOut& out = m_Layouts[&l];
    out.text = FontLibrary::Decode(l.text());
    TextBox box;
    box.width = std::fabs(tr.x - tl.x);
    box.height = std::fabs(bl.y - tl.y);
    box.lineHeight = LineHeight(m_Fonts.GetMetrics(px, language, bold), px);
    box.overflow = l.overflow;
    box.maxLines = l.maxLineCount;
    const TextLayout layout = LayOutText(
        out.text, box, [&](char32_t c) { return m_Fonts.GetGlyph(c, px, language, bold).advance; });
    out.lines = layout.lines;
    out.pixelSize =
        layout.scale < 1 ? std::max(2, static_cast<int>(static_cast<float>(px) * layout.scale)) : px;
    if (out.pixelSize != px)
        for (char32_t c : out.text)
            m_Fonts.GetGlyph(c, out.pixelSize, language, bold);
}

void UIPainter::PaintLabel(const Label& l, Batch& b) {
    const auto found = m_Layouts.find(&l);
    if (found == m_Layouts.end()) return;
    const LaidOut& laid = found->second;
    const auto k = l.worldCorners();
    const Vector2 bl = b.Screen(k[0]), tl = b.Screen(k[1]), tr = b.Screen(k[2]);
    const int px = laid.pixelSize;
    const std::string language = Localization::language();
    const bool bold = l.font == "Title";
    const FontLibrary::Metrics metrics = m_Fonts.GetMetrics(px, language, bold);
    const std::u32string& text = laid.text;

    // The lines' widths at the size drawn.
    std::vector<float> widths;
    for (const TextLine& line : laid.lines) {
        float w = 0;
        for (size_t j = line.begin; j < line.end; ++j)
            w += m_Fonts.GetGlyph(text[j], px, language, bold).advance;
        widths.push_back(w);
    }
    const float lineH = LineHeight(metrics, px);
    const float blockH = lineH * static_cast<float>(laid.lines.size());
    // The text block sits in the label's rectangle as its pivot says.
    const Vector2 pv = PivotOffset(l.pivot);
    const float rectW = tr.x - tl.x, rectH = bl.y - tl.y;
    const float top = tl.y + (1 - pv.y) * rectH - (1 - pv.y) * blockH;
    const Color shadow{0, 0, 0, 0.55f * l.color.a};
    for (int pass = 0; pass < 2; ++pass) {
        const float off = pass == 0 ? std::max(1.0f, static_cast<float>(px) / 16) : 0;
        const Color col = pass == 0 ? shadow : l.color;
        for (size_t n = 0; n < laid.lines.size(); ++n) {
            float pen = tl.x + pv.x * rectW - pv.x * widths[n];
            const float baseline = top + static_cast<float>(n) * lineH + metrics.ascender;
            for (size_t j = laid.lines[n].begin; j < laid.lines[n].end; ++j) {
                const FontLibrary::Glyph& g = m_Fonts.GetGlyph(text[j], px, language, bold);
                if (g.missing && pass == 1) ++m_Stats.missingGlyphs;
                if (g.page) {
                    const float x0 = std::round(pen) + static_cast<float>(g.left) + off;
                    const float y0 = std::round(baseline) - static_cast<float>(g.top) + off;
                    const float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
                    const Vector2 c[4] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
                    Quad(b, g.page, c, g.u0, g.v0, g.u1, g.v1, col);
                    if (pass == 1) ++m_Stats.glyphs;
                }
                pen += g.advance;
            }
        }
    }
}

void UIPainter::Paint(World& world, int width, int height) {
    m_Stats = {};
    m_Layouts.clear();
    struct Item {
        Widget* w;
        const UIRoot* root;
        int panelDepth;
        int order;
        GLRenderer::ScissorRect scissor;
        float alpha;
    };
    std::vector<Item> items;
    int order = 0;
    for (Widget* w : world.FindObjectsOfType<Widget>()) {
        ++order;
        if (!w->enabled()) continue;
        const UIRoot* root = RootOf(w->gameObject());
        if (!root) continue;
        Item it{w, root, 0, order, {0, 0, 0, 0}, 1};
        bool panelFound = false;
        for (const GameObject* g = w->gameObject(); g; g = g->parent())
            if (const Panel* p = g->GetComponent<Panel>()) {
                if (!panelFound) it.panelDepth = p->depth;
                panelFound = true;
            }
        items.push_back(it);
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
        if (a.w->depth != b.w->depth) return a.w->depth < b.w->depth;
        return a.order < b.order;
    });

    Batch batch;
    batch.width = width;
    batch.height = height;
    for (const Item& it : items)
        if (auto* label = dynamic_cast<Label*>(it.w))
            if (Camera* cam = const_cast<UIRoot*>(it.root)->uiCamera()) {
                batch.camera = cam;
                PrepareLabel(*label, batch);
            }
    batch.camera = nullptr;
    m_Renderer.BeginOverlay(width, height);
    for (const Item& it : items) {
        Camera* cam = const_cast<UIRoot*>(it.root)->uiCamera();
        if (!cam) continue;
        if (cam != batch.camera) {
            Flush(batch);
            batch.camera = cam;
        }
        // Clipping: the intersection of every clipping panel's window above the widget.
        GLRenderer::ScissorRect sc{0, 0, 0, 0};
        bool clipped = false;
        float x0 = 0, y0 = 0, x1 = static_cast<float>(width), y1 = static_cast<float>(height);
        for (const GameObject* g = it.w->gameObject(); g; g = g->parent())
            if (const Panel* p = g->GetComponent<Panel>(); p && p->clipping != Panel::Clipping::None) {
                const Vector2 c = p->clipCenter + p->clipOffset;
                const Vector2 a = batch.Screen(
                    p->transform()->TransformPoint({c.x - p->clipSize.x / 2, c.y - p->clipSize.y / 2, 0}));
                const Vector2 z = batch.Screen(
                    p->transform()->TransformPoint({c.x + p->clipSize.x / 2, c.y + p->clipSize.y / 2, 0}));
                x0 = std::max(x0, std::min(a.x, z.x)), x1 = std::min(x1, std::max(a.x, z.x));
                y0 = std::max(y0, std::min(a.y, z.y)), y1 = std::min(y1, std::max(a.y, z.y));
                clipped = true;
            }
        if (clipped) {
            if (x1 <= x0 || y1 <= y0) continue;
            sc = {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                  static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))};
        }
        if (!SameScissor(sc, batch.scissor)) {
            Flush(batch);
            batch.scissor = sc;
        }
        // The widget's own alpha is its colour's; the panels' above multiply in.
        const float own = it.w->color.a;
        batch.alpha = own > 0 ? it.w->finalAlpha() / own : 0;
        ++m_Stats.widgets;
        if (auto* label = dynamic_cast<Label*>(it.w))
            PaintLabel(*label, batch);
        else if (auto* sprite = dynamic_cast<Sprite*>(it.w))
            PaintSprite(*sprite, batch);
        else if (auto* tex = dynamic_cast<TextureWidget*>(it.w))
            PaintTexture(*tex, batch);
    }
    Flush(batch);
    m_Renderer.EndOverlay();
}

} // namespace eng
