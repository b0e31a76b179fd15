#pragma once
// Text for the UI painter: font files found through fontconfig (Latin from DejaVu, Hangul
// and Kana from Noto CJK, or Nanum / IPA Gothic), opened with FreeType and rasterised glyph
// by glyph into shared atlas pages. A language's faces are tried in order for every
// character, so a Korean nickname shows in an English UI too. A missing font is an error
// that names the Debian package to install.

#include "engine/render/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FontLibrary {
public:
    struct FaceFile {
        std::string path;
        int index = 0;
    };
    // One rasterised glyph: where it lies in which page, and how it sits on the pen.
    struct Glyph {
        std::shared_ptr<Texture> page; // none: nothing to draw (a space)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int width = 0, height = 0; // pixels
        int left = 0, top = 0;     // bitmap offset from the pen, y up
        float advance = 0;         // pixels
        bool missing = false;      // no face has it (drawn as nothing, counted)
    };
    struct Metrics {
        float ascender = 0, descender = 0, lineHeight = 0; // pixels
    };

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Finds and opens the faces of the three scripts. False with `error` naming what to
    // install when one of them has no font on this machine.
    bool Init(std::string& error);

    // The faces for text of a language ("Korean", "Japanese", anything else Latin first).
    // `bold` for titles.
    const Glyph& GetGlyph(char32_t ch, int pixelSize, std::string_view language, bool bold);
    Metrics GetMetrics(int pixelSize, std::string_view language, bool bold);

    // Finds a font file through fontconfig for a family and a language tag, checking that it
    // covers `probe` (a character of the script). Empty when none does.
    static FaceFile Find(const char* family, const char* lang, char32_t probe, bool bold);

    // UTF-8 to code points (bad bytes become U+FFFD).
    static std::u32string Decode(std::string_view utf8);

    int missingGlyphs() const { return m_Missing; }
    const std::vector<std::shared_ptr<Texture>>& pages() const { return m_Pages; }
    const std::vector<FaceFile>& faceFiles() const { return m_Files; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    std::vector<std::shared_ptr<Texture>> m_Pages;
    std::vector<FaceFile> m_Files;
    int m_Missing = 0;
};

} // namespace eng
