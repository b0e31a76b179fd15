// Reading and writing the records' JSON form: round trips, exact output where the text matters,
// and hostile or odd input that must give a safe record and a warning, never a crash.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/online/records/J_CCU2.h"
#include "game/online/records/J_GetFreeChalk.h"
#include "game/online/records/J_ItemList2.h"
#include "game/online/records/J_MatchStart.h"
#include "game/online/records/J_Myinfo.h"
#include "game/online/records/J_ServerInfo.h"
#include "game/online/records/J_TurnNext.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/records/J_Userinfo.h"

using eng::LogCapture;
using eng::LogLevel;

namespace {

// Mixes flags, negative numbers, lists and two nested entries, one of them with no balls, so that
// a value lost on the way shows up as a difference.
J_TurnNext SampleTurnNext() {
    J_TurnNext t;
    t.ID = "TGUEST_7";
    t.Inning = 12;
    t.WhiteBall = true;
    t.m_ResultCushion = -99;
    t.TurnCount = 31;
    t.InPocketBalls = {3, 11, 8};
    t.m_Info = {{.ID = "TGUEST_7",
                 .Points = 4,
                 .Hightrun = 2,
                 .PenaltyPoints = 0,
                 .LastCushionNotice = true,
                 .WinPoint = 5,
                 .Balls = {1, 2, 4}},
                {.ID = "GooglePlay_x",
                 .Points = -3,
                 .Hightrun = 0,
                 .PenaltyPoints = 1,
                 .LastCushionNotice = false,
                 .WinPoint = 5,
                 .Balls = {}}};
    t.EqualizingInning = true;
    t.End = true;
    return t;
}

} // namespace

TEST(RecordJson, RecordsSurviveARoundTripWithNestedEntriesListsAndFloats) {
    J_TurnNext turn = SampleTurnNext();
    auto turnBack = J_TurnNext::FromJSON(turn.ToJSON());
    ASSERT_TRUE(turnBack);
    EXPECT_EQ(*turnBack, turn);

    J_Myinfo my;
    // Equality is exact, so the floats must be written with enough digits to read back as the same
    // value, and 1LL << 40 must not pass through a 32-bit number.
    my.m_Info = {
        {.Rank = 3, .PointsAverage = 0.1f, .WinRate = 0.3333333f, .Highrun = 9, .WinningPoints = 1200},
        {.Rank = 1LL << 40, .PointsAverage = 1e-7f, .WinRate = 1.0f, .Highrun = 0, .WinningPoints = -5}};
    my.BestWeelkyRank = 2;
    my.TotalWin = 9000000000LL;
    auto myBack = J_Myinfo::FromJSON(my.ToJSON());
    ASSERT_TRUE(myBack);
    EXPECT_EQ(*myBack, my);

    J_CCU2 ccu;
    ccu.TotalMaster = 40;
    ccu.m_Info.resize(3);
    // Only the middle of three entries is changed, so an entry that moved or was dropped breaks
    // the equality.
    ccu.m_Info[1].Ranking[4] = 17;
    auto ccuBack = J_CCU2::FromJSON(ccu.ToJSON());
    ASSERT_TRUE(ccuBack);
    EXPECT_EQ(*ccuBack, ccu);
}

TEST(RecordJson, WritesCompactInFieldOrderWithShortestFloats) {
    J_Userinfo user;
    user.DeviceID = "TGUEST_1";
    user.NationISO2 = "KR";
    user.Gold = 5000000000LL;
    user.InterstialAdTime = 0.1f;
    // The whole text is compared, so adding, renaming or reordering a field changes this result.
    // Gold is past the 32-bit range, and 0.1f must come out as 0.1, not as the longer digits of
    // its value as a double.
    EXPECT_EQ(
        user.ToJSON(),
        R"({"DeviceID":"TGUEST_1","Nickname":"","NationISO2":"KR","SysLevel":0,"Gold":5000000000,"Chalk":0,)"
        R"("ChalkFree":0,"WinningPoints":0,"Rank":0,"RankMonthly":0,"RankWeekly":0,"ServerVersionCode":0,)"
        R"("ServerVersion":0,"InterstialAdTime":0.1})");

    // The start of a match: the cue picture is never part of the text.
    J_MatchStart start;
    start.Add(7, "TGUEST_7", "CUE_01");
    start.BallNumbers = {1, 9};
    EXPECT_EQ(start.ToJSON(),
              R"({"m_Info":[{"IdxDB":7,"ID":"TGUEST_7","Cue":"CUE_01"}],"BallNumbers":[1,9]})");

    // An empty list is written as [] and a record's non-zero defaults are kept.
    EXPECT_EQ(J_TurnResult{}.ToJSON(), R"({"Cushion":0,"TurnCount":0,"Balls":[]})");
    EXPECT_EQ(J_GetFreeChalk{}.ToJSON(), R"({"Chalk":-1,"LeftSec":-1})");
}

TEST(RecordJson, CatalogueWritesItsOptionalNumbersOnlyWhenAboveZero) {
    J_ItemList2 list;
    list.m_Info.push_back({.Idx = 1, .Type = 2, .Name = 30, .PriceGold = 500, .Time = 1.5f});
    // CanBuy at -1 and Power at 0 are both left out of the text. The -1 is therefore lost: it
    // reads back as 0 below.
    list.m_Info.push_back({.Idx = 2, .Type = 1, .CanBuy = -1, .Name = 31, .Power = 0});
    EXPECT_EQ(list.ToJSON(), R"({"m_Info":[{"Idx":1,"Type":2,"Name":30,"PriceGold":500,"Time":1.5},)"
                             R"({"Idx":2,"Type":1,"Name":31}]})");
    // The missing numbers read back as zero.
    auto back = J_ItemList2::FromJSON(list.ToJSON());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_Info[1].CanBuy, 0);
    EXPECT_EQ(back->m_Info[0].PriceGold, 500);
    // Get searches by Idx, not by position: 2 finds the entry at position 1. It returns a pointer
    // into the record's own list, so the pointer is good only while that list is unchanged, and
    // null when no entry matches.
    EXPECT_EQ(back->Get(2), &back->m_Info[1]);
    EXPECT_EQ(back->Get(3), nullptr);
}

TEST(RecordJson, UnknownKeysAreIgnoredAndMissingKeysKeepDefaults) {
    LogCapture log;
    // Neither "Extra" nor "chalk" names a field, and both are passed over without a warning,
    // nested content included.
    auto chalk = J_GetFreeChalk::FromJSON(R"({"LeftSec":12,"Extra":{"deep":[1,2,3]},"chalk":4})");
    ASSERT_TRUE(chalk);
    EXPECT_EQ(chalk->LeftSec, 12);
    EXPECT_EQ(chalk->Chalk, -1); // keys are case-sensitive: "chalk" is not Chalk
    EXPECT_EQ(log.Count("", LogLevel::Warning), 0);

    auto empty = J_TurnNext::FromJSON("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, J_TurnNext{});
    // An entry without any keys is still a full default entry, with its ten ranking places.
    EXPECT_EQ(J_CCU2::FromJSON(R"({"m_Info":[{}]})")->m_Info[0].Ranking.size(), 10u);
}

TEST(RecordJson, AFieldOfTheWrongTypeOrRangeKeepsItsDefaultWithAWarning) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Each text has one bad field. 3000000000 is above the int limit of 2147483647, and the twenty
    // nines are above the int64 limit of 9223372036854775807. Null is refused for a number, though
    // a text field accepts it.
    const Case cases[] = {
        {R"({"Gold":"100"})", "Gold"},
        {R"({"SysLevel":3000000000})", "SysLevel"},            // past int
        {R"({"Gold":99999999999999999999})", "Gold"},          // past int64 (read as a float)
        {R"({"SysLevel":2.5})", "SysLevel"},                   // not whole
        {R"({"InterstialAdTime":1e300})", "InterstialAdTime"}, // past float
        {R"({"Nickname":17})", "Nickname"},
        {R"({"Nickname":["a"]})", "Nickname"},
        {R"({"SysLevel":true})", "SysLevel"},
        {R"({"SysLevel":null})", "SysLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new capture for each case, so that warnings from earlier cases are not counted.
        LogCapture log;
        auto user = J_Userinfo::FromJSON(c.json);
        ASSERT_TRUE(user);
        // A bad field does not cost the record: it is still returned, here with nothing but
        // defaults.
        EXPECT_EQ(*user, J_Userinfo{});
        EXPECT_EQ(log.Count(std::string("\"") + c.field + "\"", LogLevel::Warning), 1);
    }

    // A bad entry inside a list keeps the whole list at its default; the rest of the record is read.
    LogCapture log;
    // Each list has one good and one bad entry, and the good one is lost with it. The two warnings
    // are one for each list.
    auto turn = J_TurnNext::FromJSON(R"({"TurnCount":4,"InPocketBalls":[1,"2"],"m_Info":[{"ID":"a"},5]})");
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->TurnCount, 4);
    EXPECT_TRUE(turn->InPocketBalls.empty());
    EXPECT_TRUE(turn->m_Info.empty());
    EXPECT_EQ(log.Count("", LogLevel::Warning), 2);
}

TEST(RecordJson, WholeNumbersWrittenAsFloatsAndNullTextsAreAccepted) {
    LogCapture log;
    // 5.0 has no fraction and is taken as 5, while 2.5 is refused in the test above. A null text
    // reads as empty.
    auto user = J_Userinfo::FromJSON(R"({"Gold":5.0,"SysLevel":-7,"Nickname":null,"InterstialAdTime":3})");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Gold, 5);
    EXPECT_EQ(user->SysLevel, -7);
    EXPECT_EQ(user->Nickname, "");
    EXPECT_EQ(user->InterstialAdTime, 3.0f);
    EXPECT_EQ(log.Count("", LogLevel::Warning), 0);
}

TEST(RecordJson, TextThatIsNotAJsonObjectGivesNoRecordAndAWarning) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A proper JSON object, but with 40 lists inside each other. Wrong entries alone would only
    // reset m_Info to its default, so getting no record at all shows that the depth itself is
    // refused.
    const std::string deepObject = "{\"m_Info\":" + std::string(40, '[') + std::string(40, ']') + "}";
    // 1e400 does not fit a double, so the parse fails and the whole text is refused; 1e300 above
    // parses and costs only its field. The text with a zero byte needs its length of 12, since the
    // string would otherwise end at that byte.
    const std::string cases[] = {"",
                                 "   ",
                                 "{",
                                 R"({"TurnCount":1,})",
                                 "[1,2]",
                                 "42",
                                 "null",
                                 R"("text")",
                                 R"({"TurnCount":1e400})", // number overflow
                                 "{\"ID\":\"\xff\xfe\"}",  // not UTF-8
                                 R"({"ID":"a"} trailing)",
                                 std::string("{\"ID\":\"a\0b\"}", 12),
                                 deep,
                                 deepObject};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        LogCapture log;
        EXPECT_FALSE(J_TurnNext::FromJSON(text));
        // One warning with the record's type name, however the text is broken.
        EXPECT_EQ(log.Count("J_TurnNext", LogLevel::Warning), 1);
    }
}

TEST(RecordJson, TextsWithEscapesAndUnicodeSurviveAndBadUtf8IsNeverThrownOnWrite) {
    J_Userinfo user;
    user.Nickname = "\"q\" \\ \n 한글 ☃";
    auto back = J_Userinfo::FromJSON(user.ToJSON());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Nickname, user.Nickname);

    // The byte 0xff never occurs in UTF-8. Writing must replace it and not throw, so the text can
    // be read back, though not with the same nickname.
    user.Nickname = "bad \xff byte";
    std::string text;
    EXPECT_NO_THROW(text = user.ToJSON());
    EXPECT_TRUE(J_Userinfo::FromJSON(text)); // written with a replacement character
}

TEST(RecordJson, ServerInfoToStringIsIndentedWithDatesBackInUtc) {
    J_ServerInfo info;
    info.VersionCode = 12;
    info.StartDate = "2024-03-01 09:30:00"; // local, at UTC+9
    info.EndDate = "not a date";
    // The offset is passed in, so the result does not depend on the machine's time zone: 09:30
    // less 9 hours is 00:30 UTC.
    const std::string text = info.ToString(9.0);
    EXPECT_NE(text.find("\n    \"VersionCode\": 12,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"StartDate\": \"2024-03-01 00:30:00\""), std::string::npos) << text;
    // A date that cannot be read is written as an empty text, not passed on as it stands.
    EXPECT_NE(text.find("\"EndDate\": \"\""), std::string::npos) << text;
    // The conversion shows only in the returned text; the record keeps its local dates, so a
    // second call would not shift them twice.
    EXPECT_EQ(info.StartDate, "2024-03-01 09:30:00");
    EXPECT_EQ(info.EndDate, "not a date");
}
