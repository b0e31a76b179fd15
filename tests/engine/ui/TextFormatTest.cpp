/*
 * Checks Format on its own, without a world or a language table: first the placeholders and number
 * formats it must fill, then faulty placeholders, which must stay in the output and log a warning
 * each.
 */
#include "engine/ui/TextFormat.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using eng::Format;

TEST(TextFormat, PlaceholdersAndNumberFormats) {
    struct Case {
        const char* format;
        std::vector<eng::FormatArg> args;
        const char* expected;
    };
    // The D width counts digits without the sign, so -7 with D3 is -007. A value that rounds to
    // zero loses its sign: -0.001 with F2 is 0.00. Doubled braces give literal ones.
    const Case cases[] = {
        {"{0}({1})", {"Reconnecting", 3}, "Reconnecting(3)"},
        {"{0:D2}:{1:D2}", {5, 7}, "05:07"},
        {"{0:D2}:{1:D2}:{2:D2}", {1, 0, 59}, "01:00:59"},
        {"{0:D3}", {-7}, "-007"},
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0:N0}", {-1234}, "-1,234"},
        {"{0:N0}", {999}, "999"},
        {"{0:N1}", {1234.56}, "1,234.6"},
        {"{0:F2}", {2.5}, "2.50"},
        {"{0:F2}", {-0.001}, "0.00"},
        {"{0:F3} fdt", {0.02f}, "0.020 fdt"},
        {"{0:N0}{1} -> {2}", {500, " Chips", "Oak Cue"}, "500 Chips -> Oak Cue"},
        {"{1}の{0}", {"A", "B"}, "BのA"},
        {"{0} ~ {1}", {"03:00", "05:30"}, "03:00 ~ 05:30"},
        {"{{0}} {0}", {1}, "{0} 1"},
        {"no placeholders", {}, "no placeholders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format, c.args.data(), c.args.size()), c.expected);
    }
}

TEST(TextFormat, FaultyPlaceholdersStayVisibleWithAWarning) {
    eng::LogCapture log;
    // Index 2 has no argument, yet {0} in the same text is still filled.
    EXPECT_EQ(Format("{0} and {2}", {"one"}), "one and {2}");
    EXPECT_EQ(Format("open {0", {"x"}), "open {0");
    EXPECT_EQ(Format("{x}", {"x"}), "{x}");
    EXPECT_EQ(log.Count("placeholder", eng::LogLevel::Warning), 3);
}
