#include "engine/ui/Fonts.h"

namespace eng {

namespace {
// Debian's packages: fonts-noto-cjk (one collection; face 0 prefers Japanese forms, face 1
// Korean), fonts-nanum, fonts-ipafont-gothic, fonts-dejavu-core.
const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* kNotoCjkBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const char* kNanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
const char* kIpa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
} // namespace

std::vector<FontFace> Fonts::FacesFor(std::string_view font, std::string_view language) {
    bool bold = font == "Title";
    const char* noto = bold ? kNotoCjkBold : kNotoCjk;
    if (language == "Korean") return {{noto, 1}, {kNanum, 0}, {kDejaVu, 0}};
    if (language == "Japanese") return {{noto, 0}, {kIpa, 0}, {kDejaVu, 0}};
    // Latin text; the CJK collection still covers a nickname written in Hangul or Kana.
    return {{bold ? kDejaVuBold : kDejaVu, 0}, {noto, 1}};
}

} // namespace eng
