/*
 * Exercises lookup, language switching, placeholder filling, malformed input and merging through
 * the static Localization calls, then checks the game's own CSV through LocalizationTable::Parse.
 * The static calls work on the data of the current world, so each Localization test creates an
 * eng::World before its first load. Rejected input is observed from two sides: the bool that Load
 * or Merge returns, and the lines an eng::LogCapture collects. The GameTexts test creates no world
 * and inspects the parsed rows directly.
 */
#include "engine/ui/Localization.h"
#include "engine/ui/LocalizationTable.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/Assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

using eng::Localization;

namespace {
// Several rows carry a parsing rule: EARNED has a comma inside quotes, TWO swaps its placeholders
// outside English, QUOTE doubles quotes inside a quoted field, and LINES holds a backslash
// followed by n, not a real line break. Four tests load this document, so a changed text needs
// their expected strings changed too.
const char* kDoc = "# test table\n"
                   "KEY,English,Korean,Japanese\n"
                   "NOTICE,Notice,알림,お知らせ\n"
                   "EARNED,\"You got {0}, well done\",{0}개를 받았습니다,{0}個獲得\n"
                   "TWO,{0} of {1},{1}의 {0},{1}の{0}\n"
                   "QUOTE,\"say \"\"hi\"\"\",\"\"\"안녕\"\"\",「やあ」\n"
                   "LINES,one\\ntwo,하나\\n둘,一\\n二\n";
} // namespace

TEST(Localization, LooksUpByKeyInTheCurrentLanguage) {
    eng::World world;
    ASSERT_TRUE(Localization::Load("test.csv", kDoc));
    // The names come from the header cells after KEY, in column order. That order also gives the
    // indices used with SetLanguageIndex.
    EXPECT_EQ(Localization::knownLanguages(), (std::vector<std::string>{"English", "Korean", "Japanese"}));
    EXPECT_EQ(Localization::Get("NOTICE"), "Notice");
    // The outer quotes are dropped and each doubled quote becomes one, so "say ""hi""" in the
    // document reads as say "hi".
    EXPECT_EQ(Localization::Get("QUOTE"), "say \"hi\"");
    EXPECT_EQ(Localization::Get("LINES"), "one\ntwo");
    ASSERT_TRUE(Localization::SetLanguage("Japanese"));
    EXPECT_EQ(Localization::Get("NOTICE"), "お知らせ");
    EXPECT_EQ(Localization::Get("QUOTE"), "「やあ」");
    // An unknown name is refused and the earlier choice of Japanese stays in force.
    EXPECT_FALSE(Localization::SetLanguage("Klingon"));
    EXPECT_EQ(Localization::language(), "Japanese");
}

TEST(Localization, FormatsFillPlaceholdersInEveryLanguage) {
    eng::World world;
    ASSERT_TRUE(Localization::Load("test.csv", kDoc));
    struct Case {
        int language;
        const char* earned;
        const char* two;
    };
    // Indices follow the header: 0 is English, 1 Korean, 2 Japanese.
    for (Case c : {Case{0, "You got 1,500, well done", "A of B"}, Case{1, "1,500개를 받았습니다", "B의 A"},
                   Case{2, "1,500個獲得", "BのA"}}) {
        Localization::SetLanguageIndex(c.language);
        // The free Format takes the text itself, so the key is looked up first. FormatGrouped
        // turns 1500 into "1,500" before it is inserted.
        EXPECT_EQ(eng::Format(Localization::Get("EARNED"), {eng::FormatGrouped(1500)}), c.earned);
        // Localization::Format takes the key and does the lookup itself. For Korean, {1}의 {0} with
        // A and B gives "B의 A": the number picks the argument, not the position in the text.
        EXPECT_EQ(Localization::Format("TWO", {"A", "B"}), c.two);
    }
}

TEST(Localization, AMissingKeyShowsItselfAndIsWarnedOnce) {
    eng::World world;
    // The capture has to exist before the first lookup, or the single warning would be missed.
    eng::LogCapture log;
    ASSERT_TRUE(Localization::Load("test.csv", kDoc));
    EXPECT_EQ(Localization::Get("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(Localization::Get("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(Localization::Get("Player 2 : 10"), "Player 2 : 10"); // composed text passes through
    // Two lookups of the same key leave one warning, so a label that asks again and again does not
    // flood the log.
    EXPECT_EQ(log.Count("NO_SUCH_KEY", eng::LogLevel::Warning), 1);
    // Get returns a string for a missing key as well, so Exists is the way to tell a missing key
    // from a real text.
    EXPECT_FALSE(Localization::Exists("NO_SUCH_KEY"));
    EXPECT_TRUE(Localization::Exists("NOTICE"));
}

TEST(Localization, MalformedDocumentsNameFileAndLineAndChangeNothing) {
    struct Case {
        const char* text;
        const char* where; // "<file>:<line>:"
        const char* what;
    };
    const Case cases[] = {
        {"KEY,English\nA,a\nB\n", "bad.csv:3:", "has 0 texts for 1 languages"},
        {"KEY,English,Korean\nA,a,b,c\n", "bad.csv:2:", "has 3 texts for 2 languages"},
        {"# c\n\nKEY,English\nA,\"open\nB,b\n", "bad.csv:4:", "not closed"},
        {"KEY,English\nA,a\nA,b\n", "bad.csv:3:", "appears twice"},
        {"KEY,English,Korean\nA,a,\n", "bad.csv:2:", "no Korean text"},
        {"KEY,English\n,a\n", "bad.csv:2:", "without a key"},
        {"KEY,English\nMY KEY,a\n", "bad.csv:2:", "contains a blank"},
        {"NAME,English\n", "bad.csv:1:", "header"},
        {"KEY,English,English\n", "bad.csv:1:", "named twice"},
        {"KEY,English\nA,bad \\q escape\n", "bad.csv:2:", "unknown escape"},
        {"KEY,English\nA,a\"b\n", "bad.csv:2:", "quote"},
        {"KEY,English\nA,\xC3\x28\n", "bad.csv:2:", "UTF-8"},
        {"# only a comment\n", "bad.csv:2:", "no header"},
    };
    eng::World world;
    // Something good has to be loaded first, otherwise the checks that a rejected document changes
    // nothing would have nothing to protect.
    ASSERT_TRUE(Localization::Load("good.csv", kDoc));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh capture for each case keeps the counts below from including errors of earlier
        // cases.
        eng::LogCapture log;
        uint32_t before = Localization::version();
        EXPECT_FALSE(Localization::Load("bad.csv", c.text));
        EXPECT_FALSE(Localization::Merge("bad.csv", c.text));
        // Two errors are expected because Load and Merge each reject the same text and report it
        // once.
        EXPECT_EQ(log.Count(c.where, eng::LogLevel::Error), 2);
        EXPECT_EQ(log.Count(c.what, eng::LogLevel::Error), 2);
        // A counter that stands still shows that neither rejected call counted as a change of the
        // data.
        EXPECT_EQ(Localization::version(), before);
        EXPECT_EQ(Localization::Get("NOTICE"), "Notice") << "the good data stays";
    }
}

TEST(Localization, MergingAddsKeysAndLanguagesAndKeepsTheCurrentLanguage) {
    eng::World world;
    ASSERT_TRUE(Localization::Load("a.csv", "KEY,English,Korean\nA,a-en,a-ko\nB,b-en,b-ko\n"));
    Localization::SetLanguage("Korean");
    // Columns are matched by language name, not by position: Korean is the first text column here
    // but the second in a.csv. B gets a new Korean text, C has no English one, and A gets no
    // Japanese one.
    ASSERT_TRUE(Localization::Merge("b.csv", "KEY,Korean,Japanese\nB,b-ko2,b-ja\nC,c-ko,c-ja\n"));
    // Known languages keep their places and Japanese is appended, so the existing indices stay
    // valid.
    EXPECT_EQ(Localization::knownLanguages(), (std::vector<std::string>{"English", "Korean", "Japanese"}));
    EXPECT_EQ(Localization::language(), "Korean");
    EXPECT_EQ(Localization::Get("B"), "b-ko2");
    EXPECT_EQ(Localization::Get("C"), "c-ko");
    Localization::SetLanguage("Japanese");
    // A was never given a Japanese text. The fallback is English, the first language, and not the
    // Korean that was current before.
    EXPECT_EQ(Localization::Get("A"), "a-en") << "a language without the key falls back to the first";
    // Loading replaces everything.
    ASSERT_TRUE(Localization::Load("c.csv", "KEY,English\nZ,z\n"));
    EXPECT_EQ(Localization::knownLanguages().size(), 1u);
    EXPECT_EQ(Localization::Get("Z"), "z");
    // Japanese was current but is absent from c.csv, so the choice moves to the first language of
    // the new document.
    EXPECT_EQ(Localization::language(), "English");
}

TEST(Localization, EachWorldHasItsOwnData) {
    {
        eng::World world;
        ASSERT_TRUE(Localization::Load("a.csv", "KEY,English\nA,a\n"));
    }
    // The first world is gone by now. Get returns the key "A" rather than the loaded text "a",
    // which shows that nothing was carried over.
    eng::World other;
    EXPECT_TRUE(Localization::knownLanguages().empty());
    EXPECT_EQ(Localization::Get("A"), "A");
}

// The game's own table: three languages in their order, a real text for every key the game
// shows, the same placeholders in every language, and chat phrases without gaps.
TEST(GameTexts, EveryKeyHasATextInEveryLanguage) {
    auto text = eng::Assets::ReadText("localization/texts.csv");
    ASSERT_TRUE(text);
    std::string error;
    auto table = eng::LocalizationTable::Parse("texts.csv", *text, error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->languages, (std::vector<std::string>{"English", "Korean", "Japanese"}));

    std::set<std::string> keys;
    // Matches {0}, {12} and forms with a format such as {0:N0} or {1:D2}. The format is part of
    // the match, so {0} and {0:N0} count as different placeholders.
    const std::regex placeholder(R"(\{[0-9]+(:[A-Z][0-9]*)?\})");
    for (const auto& row : table->rows) {
        keys.insert(row.key);
        // The first language's placeholders are the reference for the row. Sets ignore order and
        // repetition, so a translation may reorder its placeholders or use one twice.
        std::set<std::string> first;
        for (size_t lang = 0; lang < row.texts.size(); ++lang) {
            std::set<std::string> found;
            for (auto it = std::sregex_iterator(row.texts[lang].begin(), row.texts[lang].end(), placeholder);
                 it != std::sregex_iterator(); ++it)
                found.insert(it->str());
            if (lang == 0) first = found;
            EXPECT_EQ(found, first) << row.key << " in " << table->languages[lang];
        }
        // A placeholder row would copy the key into every language.
        EXPECT_FALSE(std::all_of(row.texts.begin(), row.texts.end(), [&](const std::string& t) {
            // The row fails only if the text equals the key in all languages. A single language
            // whose word happens to match the key is allowed.
            return t == row.key;
        })) << row.key;
    }

    // A missing key only shows itself and logs a warning when looked up, so this list turns a lost
    // or renamed row into a test failure.
    const char* vocabulary[] = {
        "NOTICE",
        "ALERT",
        "WAIT",
        "CONNECTING",
        "RECONNECTING",
        "DISCONNECTED",
        "SERVERFULL",
        "MATCHFAILED",
        "NETMSG_OLDVERSION",
        "NETMSG_SERVER_MAINTENANCE",
        "NETMSG_MAINTENANCE_TIME",
        "NETMSG_GLOGIN",
        "NETMSG_GCLOGIN",
        "NETMSG_GLOGINED",
        "NETMSG_GUEST",
        "LOGINFAILED",
        "LOGIN_GOOGLE",
        "LOGIN_IOS",
        "GOOGLE",
        "GAMECENTER",
        "MIGRATION_INFO",
        "MIGRATION_DENIED",
        "MIGRATION_SUCCESS",
        "MIGRATION_FAILED",
        "NOT_ENOUGH_ENTRY_FEE",
        "NOT_ENOUGH_CHIP",
        "NOT_ENOUGH_CHALK",
        "FREE_CHALK_DONT_BUY",
        "PURCHASE_COMPLETED",
        "MSG_CHALKFREE_TITLE",
        "MSG_CHALKFREE_DESC",
        "VIDEO_REWARD",
        "EARNED_CHALK",
        "EARNED_CHIP",
        "CHIP",
        "CHALK",
        "SEASON",
        "WEEKLY",
        "POINTS",
        "POINT",
        "CUSHION",
        "HIT",
        "FOUL",
        "R_CUSHION",
        "R_BANKSHOT",
        "R_3BANKSHOT",
        "SHOT_TIME_OUT",
        "YOUR_TURN",
        "YOU_WIN",
        "YOU_LOSE",
        "WIN",
        "LOSE",
        "MSG_YOUARESOLID",
        "MSG_YOUARESTRIPES",
        "MSG_FREEBALL",
        "BALL4_FINAL_3CUSHION",
        "EQUALIZING_INNING",
        "PENALTY_SHOTS",
        "RANKING_MATCH",
        "FRIENDLY_MATCH",
        "PRIVATE_MATCH",
        "CHAT_0",
    };
    for (const char* key : vocabulary)
        EXPECT_TRUE(keys.count(key)) << key;

    // Chat phrases are counted from CHAT_0 while they exist: a gap would hide the rest.
    int chats = 0;
    // Stops at the first missing number, which leaves chats as the length of the unbroken run from
    // CHAT_0.
    while (keys.count("CHAT_" + std::to_string(chats)))
        ++chats;
    for (const auto& k : keys) {
        if (k.rfind("CHAT_", 0) == 0) {
            // With CHAT_0 to CHAT_7 and CHAT_9, chats is 8 and CHAT_9 fails because 9 is not below
            // 8. The part after CHAT_ must start with a number, since std::stoi throws otherwise.
            EXPECT_LT(std::stoi(k.substr(5)), chats) << k << " comes after a gap";
        }
    }
    EXPECT_GE(chats, 8);

    // Formats the game fills: two placeholders, in both orders.
    for (const char* key : {"MIGRATION_INFO", "MIGRATION_DENIED"}) {
        // A key without a row would pass this loop unchecked; the vocabulary above contains both
        // keys and catches that.
        for (const auto& row : table->rows) {
            if (row.key != key) continue;
            for (const auto& t : row.texts) {
                // The search is for the plain form, so a text using {0:N0} would not satisfy it.
                EXPECT_NE(t.find("{0}"), std::string::npos) << key;
                EXPECT_NE(t.find("{1}"), std::string::npos) << key;
            }
        }
    }
}
