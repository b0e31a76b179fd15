// The settings text on its own: what the writer produces, and a reader that survives any
// bytes (a file damaged on disk, edited by hand, or written by something else).

#include "engine/storage/SettingsFormat.h"
#include "engine/math/Random.h"

#include <gtest/gtest.h>

namespace {

using eng::SettingEntries;
using eng::SettingsFormat;

TEST(SettingsFormat, WritesOneReadableLinePerEntry) {
    // The last entry puts a quote in the key and a line break, a backslash and a control byte in
    // the value, so each kind of escape shows up in the expected text. Floats are written as their
    // bit pattern: 0.75 is 1.5 * 2^-1, which is 0x3F400000, so no digits are lost to rounding.
    const SettingEntries entries{
        {"LANG", std::string("ko")}, {"LOGIN", 1}, {"VOLUME", 0.75f}, {"a\"b", std::string("x\ny\\z\x01")}};
    EXPECT_EQ(SettingsFormat::Encode(entries), "billiards-settings 1\n"
                                               "s \"LANG\" \"ko\"\n"
                                               "i \"LOGIN\" 1\n"
                                               "f \"VOLUME\" 0x3F400000\n"
                                               "s \"a\\\"b\" \"x\\ny\\\\z\\x01\"\n"
                                               "end\n");
    const auto decoded = SettingsFormat::Decode(SettingsFormat::Encode(entries));
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.entries, entries);
    EXPECT_EQ(SettingsFormat::Decode("billiards-settings 1\nf \"V\" 0x3f400000\nend\n").entries.at("V"),
              eng::SettingValue(0.75f)); // lower-case hex is read too
}

TEST(SettingsFormat, ErrorsNameTheLine) {
    const auto d = SettingsFormat::Decode("billiards-settings 1\ni \"A\" 1\ni \"B\" two\nend\n");
    EXPECT_EQ(d.error, "line 3: bad int value");
    EXPECT_TRUE(d.entries.empty()); // nothing half-read is kept
}

TEST(SettingsFormat, AnyMutationOfAValidFileDecodesOrGivesAnErrorWithoutCrashing) {
    const std::string valid = SettingsFormat::Encode({{"LOGIN", 1},
                                                      {"VOLUME", -0.5f},
                                                      {"LANG", std::string("ja")},
                                                      {"k\"\n", std::string("\xE2\x82\xAC\\")}});
    // A fixed seed gives the same mutations on each run, so a failure can be repeated.
    eng::Random random(99);
    int errors = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = valid;
        const int edits = 1 + random.Range(0, 4);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which is valid for inserting and resizing but not
            // for erasing or overwriting, hence the checks in cases 1 and 2. It also keeps the
            // bound at 1 when earlier edits have emptied the text.
            const auto at = random.NextBelow(static_cast<std::uint32_t>(text.size() + 1));
            switch (random.Range(0, 4)) {
            case 0:
                text.insert(text.begin() + at, static_cast<char>(random.NextUInt32()));
                break;
            case 1:
                if (at < text.size()) text.erase(at, 1);
                break;
            case 2:
                if (at < text.size()) text[at] = static_cast<char>(random.NextUInt32());
                break;
            default:
                text.resize(at);
                break;
            }
        }
        const auto d = SettingsFormat::Decode(text);
        if (!d.error.empty()) {
            ++errors;
            EXPECT_TRUE(d.entries.empty());
        } else {
            // Whatever was accepted survives being written and read again.
            EXPECT_EQ(SettingsFormat::Decode(SettingsFormat::Encode(d.entries)).entries, d.entries);
        }
    }
    // Guards the test itself: if more than half of the texts were still accepted, the edits would
    // hardly reach the error paths.
    EXPECT_GT(errors, 10000);
}

} // namespace
