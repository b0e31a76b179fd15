#include "engine/uidraw/FontLibrary.h"

#include "engine/core/Log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace eng {

namespace {
// Glyph pages of 512 × 512: a page more is made when one fills (the table's HUD in one language
// fits in one; 1024 pages held 4 MB each in the process and again in a software renderer).
constexpr int kPageSize = 512;

enum Script { kLatin, kKorean, kJapanese };
} // namespace

struct FontLibrary::Impl {
    FT_Library ft = nullptr;
    // Opened faces by (file, index).
    std::map<std::pair<std::string, int>, FT_Face> faces;
    // Per script and weight, the faces to try in order.
    std::vector<FT_Face> chains[3][2];
    struct Key {
        char32_t ch;
        int size;
        int script;
        bool bold;
        bool operator<(const Key& o) const {
            return std::tie(ch, size, script, bold) < std::tie(o.ch, o.size, o.script, o.bold);
        }
    };
    std::map<Key, Glyph> glyphs;
    // The shelf being filled in the last page.
    int shelfX = 0, shelfY = 0, shelfH = 0;

    FT_Face Open(const FaceFile& f) {
        auto key = std::make_pair(f.path, f.index);
        if (auto it = faces.find(key); it != faces.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(ft, f.path.c_str(), f.index, &face) != 0) return nullptr;
        faces[key] = face;
        return face;
    }
};

FontLibrary::FontLibrary() : m(std::make_unique<Impl>()) {}

FontLibrary::~FontLibrary() {
    for (auto& [key, face] : m->faces)
        FT_Done_Face(face);
    if (m->ft) FT_Done_FreeType(m->ft);
}

FontLibrary::FaceFile FontLibrary::Find(const char* family, const char* lang, char32_t probe, bool bold) {
    FaceFile out;
    if (!FcInit()) return out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, static_cast<FcChar32>(probe));
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* have = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &have) == FcResultMatch &&
            FcCharSetHasChar(have, static_cast<FcChar32>(probe))) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            out.path = reinterpret_cast<const char*>(file);
            out.index = index;
        }
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    return out;
}

bool FontLibrary::Init(std::string& error) {
    if (FT_Init_FreeType(&m->ft) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    struct Need {
        int script;
        const char* family;
        const char* lang;
        char32_t probe;
        const char* package;
    };
    // Each script's first choice, then what else may serve it.
    const Need needs[] = {
        {kLatin, "DejaVu Sans", "en", U'A', "fonts-dejavu-core"},
        {kKorean, "Noto Sans CJK KR", "ko", U'\uD55C', "fonts-noto-cjk (or fonts-nanum)"},
        {kJapanese, "Noto Sans CJK JP", "ja", U'\u3042', "fonts-noto-cjk (or fonts-ipafont-gothic)"},
    };
    FaceFile found[3][2];
    for (const Need& n : needs)
        for (int bold = 0; bold < 2; ++bold) {
            found[n.script][bold] = Find(n.family, n.lang, n.probe, bold != 0);
            if (found[n.script][bold].path.empty() && bold) found[n.script][1] = found[n.script][0];
            if (found[n.script][bold].path.empty()) {
                error = std::string("no font for ") +
                        (n.script == kLatin    ? "Latin"
                         : n.script == kKorean ? "Hangul"
                                               : "Kana") +
                        " text was found through fontconfig: install the Debian package " + n.package;
                return false;
            }
        }
    for (int s = 0; s < 3; ++s)
        for (int bold = 0; bold < 2; ++bold) {
            // This script's face first, then the others (a nickname in another script).
            const int order[3] = {s, s == kLatin ? kKorean : kLatin, s == kJapanese ? kKorean : kJapanese};
            for (int o : order) {
                FT_Face f = m->Open(found[o][bold]);
                if (!f) {
                    error = "cannot open the font " + found[o][bold].path;
                    return false;
                }
                if (std::find(m->chains[s][bold].begin(), m->chains[s][bold].end(), f) ==
                    m->chains[s][bold].end())
                    m->chains[s][bold].push_back(f);
                if (std::find_if(m_Files.begin(), m_Files.end(), [&](const FaceFile& x) {
                        return x.path == found[o][bold].path && x.index == found[o][bold].index;
                    }) == m_Files.end())
                    m_Files.push_back(found[o][bold]);
            }
        }
    return true;
}

namespace {
int ScriptOf(std::string_view language) {
    if (language == "Korean") return kKorean;
    if (language == "Japanese") return kJapanese;
    return kLatin;
}
} // namespace

FontLibrary::Metrics FontLibrary::GetMetrics(int pixelSize, std::string_view language, bool bold) {
    Metrics out;
    const auto& chain = m->chains[ScriptOf(language)][bold ? 1 : 0];
    if (chain.empty()) return out;
    FT_Face f = chain.front();
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(1, pixelSize)));
    out.ascender = static_cast<float>(f->size->metrics.ascender) / 64;
    out.descender = static_cast<float>(f->size->metrics.descender) / 64;
    out.lineHeight = static_cast<float>(f->size->metrics.height) / 64;
    return out;
}

const FontLibrary::Glyph& FontLibrary::GetGlyph(char32_t ch, int pixelSize, std::string_view language,
                                                bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 256);
    const int script = ScriptOf(language);
    Impl::Key key{ch, pixelSize, script, bold};
    if (auto it = m->glyphs.find(key); it != m->glyphs.end()) return it->second;
    Glyph& g = m->glyphs[key];
    FT_Face face = nullptr;
    FT_UInt index = 0;
    for (FT_Face f : m->chains[script][bold ? 1 : 0])
        if ((index = FT_Get_Char_Index(f, ch)) != 0) {
            face = f;
            break;
        }
    if (!face) {
        g.missing = ch != U' ' && ch != U'\n';
        if (g.missing) ++m_Missing;
        g.advance = static_cast<float>(pixelSize) * 0.3f;
        return g;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    g.advance = static_cast<float>(slot->advance.x) / 64;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    if (g.width == 0 || g.height == 0) return g;
    // A glyph larger than a page (text hundreds of pixels high) is not drawn rather than
    // written past its page.
    if (g.width + 2 > kPageSize || g.height + 2 > kPageSize) {
        g.width = g.height = 0;
        return g;
    }

    // Shelf packing with a pixel of air round each glyph.
    if (m_Pages.empty() || m->shelfX + g.width + 1 > kPageSize) {
        m->shelfX = 1;
        m->shelfY += m->shelfH + 1;
        m->shelfH = 0;
    }
    if (m_Pages.empty() || m->shelfY + g.height + 1 > kPageSize) {
        auto page = Texture::MakeImage("Glyphs", kPageSize, kPageSize, 0xFFFFFF00u);
        m_Pages.push_back(page);
        m->shelfX = 1;
        m->shelfY = 1;
        m->shelfH = 0;
    }
    Texture& page = *m_Pages.back();
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const uint8_t c = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            page.pixels[(static_cast<size_t>(m->shelfY + y) * kPageSize +
                         static_cast<size_t>(m->shelfX + x)) *
                            4 +
                        3] = c;
        }
    ++page.version;
    g.page = m_Pages.back();
    g.u0 = static_cast<float>(m->shelfX) / kPageSize;
    g.v0 = static_cast<float>(m->shelfY) / kPageSize;
    g.u1 = static_cast<float>(m->shelfX + g.width) / kPageSize;
    g.v1 = static_cast<float>(m->shelfY + g.height) / kPageSize;
    m->shelfX += g.width + 1;
    m->shelfH = std::max(m->shelfH, g.height);
    return g;
}

std::u32string FontLibrary::Decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return out;
}

} // namespace eng
