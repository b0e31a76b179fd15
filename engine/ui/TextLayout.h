#pragma once
// Breaks a label's text into lines and fits it into the label's rectangle, as the label's
// overflow setting says. Values in, values out: the caller measures characters (the painter
// through its fonts, a test with a fixed advance), so the same layout serves drawing and
// tests alike. Every length is in one unit of the caller's choice (the painter uses pixels).

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace eng {

// What a label does with text that does not fit its rectangle.
enum class Overflow {
    Spill,  // one line per '\n', drawn past the rectangle where it is longer (no wrapping)
    Wrap,   // wrapped at the rectangle's width; as many lines as the text needs, past the bottom
    Clamp,  // wrapped at the width; the lines below the rectangle (or past the line limit) dropped
    Shrink, // wrapped at the width up to the line limit, then made smaller until it all fits
};

struct TextLine {
    size_t begin = 0, end = 0; // characters [begin, end) of the text, without the break's spaces
    float width = 0;           // at the laid-out size
};

struct TextLayout {
    std::vector<TextLine> lines;
    // The size to draw at, as a fraction of the requested one (below 1 only when shrunk).
    float scale = 1;
    // Some text was left out (Clamp), or the text could not be made to fit (Shrink at its
    // smallest scale).
    bool truncated = false;
};

struct TextBox {
    float width = 0, height = 0; // the rectangle
    float lineHeight = 0;        // at the requested size
    Overflow overflow = Overflow::Spill;
    int maxLines = 0;       // 0: any number (Wrap, Clamp, Shrink)
    float minScale = 0.25f; // Shrink goes no smaller than this
};

// The advance of a character at the requested size.
using MeasureChar = std::function<float(char32_t)>;

// Lays `text` out in `box`. Lines break at '\n', after spaces, and between two characters of
// the scripts written without spaces (kana and ideographs); a word longer than a whole line
// breaks between characters. Shrink keeps a word whole while a smaller size can do it.
TextLayout LayOutText(std::u32string_view text, const TextBox& box, const MeasureChar& advance);

} // namespace eng
