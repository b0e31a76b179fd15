#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Kana, ideographs and their punctuation: written without spaces, so a line may break
// between any two of them.
bool NoSpaceScript(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks that stay with the character before them (no line starts with one).
bool ClosingMark(char32_t c) {
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x30FC:
    case 0x30FB:
    case 0xFF01:
    case 0xFF09:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1F:
    case U'!':
    case U'?':
    case U'.':
    case U',':
    case U')':
    case U':':
    case U';':
        return true;
    default:
        return false;
    }
}

// Opening marks stay with the character after them (no line ends with one).
bool OpeningMark(char32_t c) {
    return c == 0x300C || c == 0x300E || c == 0x3010 || c == 0xFF08 || c == U'(';
}

bool CanBreakBefore(std::u32string_view t, size_t i) {
    const char32_t a = t[i - 1], b = t[i];
    if (IsSpace(a) || IsSpace(b) || ClosingMark(b) || OpeningMark(a)) return false;
    return NoSpaceScript(a) || NoSpaceScript(b);
}

struct Wrapped {
    std::vector<TextLine> lines;
    bool brokeWord = false;
};

// Greedy wrapping at `limit` (0 or less: no limit). Line widths are sums of `adv`.
Wrapped Wrap(std::u32string_view t, const std::vector<float>& adv, float limit) {
    Wrapped out;
    const auto push = [&](size_t b, size_t e) {
        while (e > b && IsSpace(t[e - 1]))
            --e;
        float w = 0;
        for (size_t j = b; j < e; ++j)
            w += adv[j];
        out.lines.push_back({b, e, w});
    };
    size_t p0 = 0;
    for (;;) {
        size_t p1 = t.find(U'\n', p0);
        if (p1 == std::u32string_view::npos) p1 = t.size();
        size_t start = p0, breakAt = 0, resume = 0;
        bool canBreak = false;
        float w = 0;
        size_t i = start;
        while (i < p1) {
            const char32_t c = t[i];
            if (i > start && CanBreakBefore(t, i)) canBreak = true, breakAt = i, resume = i;
            if (IsSpace(c)) {
                if (i > start) canBreak = true, breakAt = i, resume = i + 1;
                w += adv[i++];
                continue; // spaces at a line's end take no room
            }
            w += adv[i];
            if (limit > 0 && w > limit && i > start) {
                size_t end = i, next = i;
                if (canBreak) {
                    end = breakAt, next = resume;
                } else {
                    out.brokeWord = true;
                }
                push(start, end);
                while (next < p1 && IsSpace(t[next]))
                    ++next;
                start = i = next;
                w = 0;
                canBreak = false;
                continue;
            }
            ++i;
        }
        push(start, p1);
        if (p1 == t.size()) break;
        p0 = p1 + 1;
    }
    return out;
}

} // namespace

TextLayout LayOutText(std::u32string_view text, const TextBox& box, const MeasureChar& advance) {
    std::vector<float> adv(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        adv[i] = text[i] == U'\n' ? 0 : advance(text[i]);
    TextLayout out;
    const bool bounded = box.height > 0 && box.lineHeight > 0;
    switch (box.overflow) {
    case Overflow::Spill:
        out.lines = Wrap(text, adv, 0).lines;
        return out;
    case Overflow::Wrap:
        out.lines = Wrap(text, adv, box.width).lines;
        return out;
    case Overflow::Clamp: {
        out.lines = Wrap(text, adv, box.width).lines;
        size_t keep = out.lines.size();
        if (box.maxLines > 0) keep = std::min(keep, static_cast<size_t>(box.maxLines));
        // At least the first line shows, however low the rectangle.
        if (bounded)
            keep =
                std::min(keep, std::max<size_t>(1, static_cast<size_t>(box.height / box.lineHeight + 1e-3f)));
        out.truncated = keep < out.lines.size();
        out.lines.resize(keep);
        return out;
    }
    case Overflow::Shrink:
        break;
    }
    const auto fits = [&](const Wrapped& w, float s) {
        if (w.brokeWord) return false;
        if (box.maxLines > 0 && w.lines.size() > static_cast<size_t>(box.maxLines)) return false;
        if (bounded && static_cast<float>(w.lines.size()) * box.lineHeight * s > box.height * (1 + 1e-4f))
            return false;
        if (box.width > 0)
            for (const TextLine& l : w.lines)
                if (l.width * s > box.width * (1 + 1e-4f)) return false;
        return true;
    };
    const float minScale = std::clamp(box.minScale, 0.01f, 1.0f);
    // Sizes from the requested one down in steps of 2%, so the first that fits is the
    // largest (to within a step).
    for (int k = 0;; ++k) {
        const float s = std::max(minScale, 1.0f - 0.02f * static_cast<float>(k));
        Wrapped w = Wrap(text, adv, box.width > 0 ? box.width / s : 0);
        if (fits(w, s)) {
            out.lines = std::move(w.lines);
            out.scale = s;
            return out;
        }
        if (s <= minScale) {
            // Too much text for the rectangle even at the smallest size: as much as the line
            // limit allows, at that size.
            out.lines = std::move(w.lines);
            if (box.maxLines > 0 && out.lines.size() > static_cast<size_t>(box.maxLines))
                out.lines.resize(static_cast<size_t>(box.maxLines));
            out.scale = s;
            out.truncated = true;
            return out;
        }
    }
}

} // namespace eng
