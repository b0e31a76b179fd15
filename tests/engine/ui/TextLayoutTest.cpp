#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every character 10 units wide; lines 20 high.
const eng::MeasureChar kTen = [](char32_t) { return 10.0f; };

std::u32string Line(std::u32string_view text, const eng::TextLine& l) {
    return std::u32string(text.substr(l.begin, l.end - l.begin));
}

eng::TextBox Box(float w, float h, eng::Overflow o, int maxLines = 0) {
    eng::TextBox b;
    b.width = w, b.height = h, b.lineHeight = 20, b.overflow = o, b.maxLines = maxLines;
    return b;
}

TEST(TextLayout, WrapsAtSpacesAndBetweenCharactersOfScriptsWithoutThem) {
    struct Case {
        std::u32string text;
        float width;
        std::vector<std::u32string> lines;
    };
    for (const Case& c : {
             Case{U"Move Ball", 200, {U"Move Ball"}},
             Case{U"Move Ball", 60, {U"Move", U"Ball"}},
             Case{U"a  b\nc", 200, {U"a  b", U"c"}},
             // Spaces at the break are dropped from both lines.
             Case{U"ab   cd", 30, {U"ab", U"cd"}},
             // A word longer than a line breaks between characters.
             Case{U"abcdef", 40, {U"abcd", U"ef"}},
             // Kana break anywhere, but a closing mark stays with the character before it.
             Case{U"ボール移動", 20, {U"ボー", U"ル移", U"動"}},
             Case{U"ボール。移動", 30, {U"ボー", U"ル。移", U"動"}},
             // Hangul is written with spaces.
             Case{U"공 이동", 20, {U"공", U"이동"}},
         }) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const eng::TextLayout t = eng::LayOutText(c.text, Box(c.width, 1000, eng::Overflow::Wrap), kTen);
        ASSERT_EQ(t.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(Line(c.text, t.lines[i]), c.lines[i]) << i;
            EXPECT_LE(t.lines[i].width, c.width);
        }
        EXPECT_EQ(t.scale, 1);
    }
}

TEST(TextLayout, SpillKeepsOneLinePerParagraph) {
    const std::u32string text = U"Move Ball\nnow";
    const eng::TextLayout t = eng::LayOutText(text, Box(30, 20, eng::Overflow::Spill), kTen);
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[0].width, 90);
    EXPECT_FALSE(t.truncated);
}

TEST(TextLayout, ClampDropsWhatFallsBelowTheRectangle) {
    const std::u32string text = U"one two three four";
    eng::TextLayout t = eng::LayOutText(text, Box(50, 45, eng::Overflow::Clamp), kTen);
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(Line(text, t.lines[1]), U"two");
    EXPECT_TRUE(t.truncated);
    t = eng::LayOutText(text, Box(50, 1000, eng::Overflow::Clamp, 3), kTen);
    EXPECT_EQ(t.lines.size(), 3u);
    EXPECT_TRUE(t.truncated);
    // A rectangle lower than a line still shows the first one.
    EXPECT_EQ(eng::LayOutText(text, Box(50, 5, eng::Overflow::Clamp), kTen).lines.size(), 1u);
}

TEST(TextLayout, ShrinkWrapsToTheLineLimitThenFitsBothSides) {
    // "Move Ball" is 90 wide: in an 84 × 70 caption of two lines it wraps at full size.
    const std::u32string text = U"Move Ball";
    eng::TextLayout t = eng::LayOutText(text, Box(84, 70, eng::Overflow::Shrink, 2), kTen);
    EXPECT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.scale, 1);
    // One line only: shrunk until the whole text fits the width.
    t = eng::LayOutText(text, Box(84, 70, eng::Overflow::Shrink, 1), kTen);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_LE(90 * t.scale, 84);
    EXPECT_GT(90 * t.scale, 84 * 0.97f) << "the largest size that fits";
    // Two lines that are too high: shrunk until both fit the height.
    t = eng::LayOutText(text, Box(84, 30, eng::Overflow::Shrink, 2), kTen);
    EXPECT_LE(static_cast<float>(t.lines.size()) * 20 * t.scale, 30);
    for (const eng::TextLine& l : t.lines)
        EXPECT_LE(l.width * t.scale, 84);
    EXPECT_FALSE(t.truncated);
    // A long word is shrunk whole rather than broken while a smaller size can hold it.
    t = eng::LayOutText(U"Restart", Box(50, 60, eng::Overflow::Shrink, 2), kTen);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_LE(70 * t.scale, 50);
    // Text that cannot fit even at the smallest size is reported, at that size.
    eng::TextBox tiny = Box(10, 10, eng::Overflow::Shrink, 1);
    tiny.minScale = 0.5f;
    t = eng::LayOutText(U"Move Ball", tiny, kTen);
    EXPECT_TRUE(t.truncated);
    EXPECT_EQ(t.scale, 0.5f);
    EXPECT_EQ(t.lines.size(), 1u);
}

} // namespace
