#pragma once
// Which font file draws a label's text: the UI names fonts ("Default", "Title"), and each
// name maps to a font file from the system's font packages per language, since Latin, Hangul
// and Kana need different faces. Metadata only; the renderer rasterises.

#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct FontFace {
    std::string path;  // font file
    int faceIndex = 0; // face inside a collection (.ttc)
};

class Fonts {
public:
    // Candidate faces for a font name and a language name ("English", "Korean",
    // "Japanese"), best first; the renderer takes the first file that exists.
    static std::vector<FontFace> FacesFor(std::string_view font, std::string_view language);
};

} // namespace eng
