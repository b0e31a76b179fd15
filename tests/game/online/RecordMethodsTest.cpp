// The small methods the records carry: flags, user counts, inventory look-ups, rounds and
// the date conversions of the server documents.

#include <gtest/gtest.h>

#include "game/online/records/J_CCU.h"
#include "game/online/records/J_CCU2.h"
#include "game/online/records/J_ChampInfo.h"
#include "game/online/records/J_Event_Gift.h"
#include "game/online/records/J_Inventory.h"
#include "game/online/records/J_Inventory2.h"
#include "game/online/records/J_MatchResult.h"
#include "game/online/records/J_ServerInfo.h"
#include "game/online/records/J_ServerMaintenance.h"
#include "game/online/records/J_TurnNext.h"
#include "game/online/records/J_Userinfo.h"
#include "game/online/records/RecordDate.h"

// Builds each record by hand or from JSON, calls its small methods and compares the results with
// literal values. The rule shared by these tests is that odd input yields a neutral answer, such
// as empty text, zero, a default entry, a null pointer or an empty optional, so callers need no
// error path. The date tests come down to RecordDate: the text is parsed strictly, shifted by an
// offset in hours and formatted back. Tests share no state and can run in any order.
TEST(RecordMethods, NationCodeGivesTheFlagPictureName) {
    J_Userinfo user;
    // The code is lower-cased for the picture name, and an empty code selects a fixed fallback
    // picture.
    user.NationISO2 = "KR";
    EXPECT_EQ(user.GetNationISO2(), "kr");
    user.NationISO2 = "";
    EXPECT_EQ(user.GetNationISO2(), "_United Nations");
    // A null code in the document reads as none.
    EXPECT_EQ(J_MatchResult::FromJSON(R"({"m_Info":[{"NationISO2":null}]})")->m_Info[0].GetNationISO2(),
              "_United Nations");
}

TEST(RecordMethods, UserinfoSplitsBoughtAndFreeChalk) {
    J_Userinfo user;
    user.Chalk = 120;
    user.ChalkFree = 20;
    // Chalk holds the total including the free part, so the bought share is 120 - 20 = 100.
    EXPECT_EQ(user.GetChalk(), 100);
    EXPECT_EQ(user.GetChalkFree(), 20);
}

TEST(RecordMethods, UserCountsPickTheEntryOfTheGameType) {
    J_CCU2 ccu;
    ccu.m_Info.resize(3);
    // Each field has its own scale, so a total shows which field it was summed from: Friendly
    // gives 10 + 20 + 30 = 60 and Private gives 3 * 100 = 300.
    for (int i = 0; i < 3; ++i) {
        ccu.m_Info[i].Single = 1 + i;
        ccu.m_Info[i].Friendly = 10 * (i + 1);
        ccu.m_Info[i].Private = 100;
        ccu.m_Info[i].Ranking[0] = 1000 * (i + 1);
        ccu.m_Info[i].Ranking[3] = 7 + i;
    }
    struct Case {
        int gameType;
        int entry;
    };
    // Types 0 to 2 and 20 to 22 share entries 0 to 2, so 21 reads entry 1. The other types tried
    // here (5, -1 and 3) fall back to entry 0.
    for (Case c : {Case{0, 0}, {1, 1}, {2, 2}, {20, 0}, {21, 1}, {22, 2}, {5, 0}, {-1, 0}, {3, 0}}) {
        SCOPED_TRACE(c.gameType);
        EXPECT_EQ(ccu.Get(c.gameType), ccu.m_Info[c.entry]);
        EXPECT_EQ(ccu.GetRanking(c.gameType, 3), 7 + c.entry);
    }
    EXPECT_EQ(ccu.GetRanking(1, 10), 0); // past the end of Ranking
    EXPECT_EQ(ccu.GetRanking(1, -1), 0);
    // The total takes slot 0 of each entry: 1000 + 2000 + 3000. Adding slot 3 as well would give
    // 6024.
    EXPECT_EQ(ccu.GetTotalRanking(), 6000);
    EXPECT_EQ(ccu.GetTotalFriendlyPrivate(), 60 + 300);
    EXPECT_EQ(ccu.GetTotalSingle(), 6);

    // The reset clears the online counts and leaves Single alone. Ranking keeps its ten slots,
    // filled with zeros, so indexing it stays valid.
    ccu.m_Info[1].ResetNetworkGameCount();
    EXPECT_EQ(ccu.m_Info[1].Friendly, 0);
    EXPECT_EQ(ccu.m_Info[1].Private, 0);
    EXPECT_EQ(ccu.m_Info[1].Ranking, std::vector<int>(10, 0));
    EXPECT_EQ(ccu.m_Info[1].Single, 2);
}

TEST(RecordMethods, UserCountsWithTooFewEntriesAreUnknown) {
    J_CCU2 ccu;
    ccu.m_Info.resize(1);
    ccu.m_Info[0].Single = 9;
    ccu.m_Info[0].Ranking[1] = 4;
    // Entry 0 exists and is filled, yet a list of one counts as unknown as a whole, so even type 0
    // gets a default entry and the total is 0 instead of 9.
    EXPECT_EQ(ccu.Get(0), J_CCU2::INFO{});
    EXPECT_EQ(ccu.GetRanking(0, 1), 0);
    EXPECT_EQ(ccu.GetTotalSingle(), 0);
    // Two entries and an eight-ball question: no entry 2, so no counts rather than a read past the end.
    ccu.m_Info.resize(2);
    EXPECT_EQ(ccu.Get(22), J_CCU2::INFO{});
    EXPECT_EQ(ccu.Get(1), ccu.m_Info[1]);

    // This record keeps a flat list. An index before or past it gives 0, also when the list is
    // empty.
    J_CCU old;
    old.m_Ranking = {5, 6};
    EXPECT_EQ(old.GetRanking(1), 6);
    EXPECT_EQ(old.GetRanking(2), 0);
    EXPECT_EQ(old.GetRanking(-1), 0);
    EXPECT_EQ(J_CCU{}.GetRanking(0), 0);
}

TEST(RecordMethods, InventoryLookUpsNeverGiveNone) {
    J_Inventory inv;
    inv.m_Info = {{.Name = "CUE_A", .Type = "CUE", .HowToGet = "", .Use = false},
                  {.Name = "CHALK_B", .Type = "CHALK", .HowToGet = "shop", .Use = true},
                  {.Name = "CUE_C", .Type = "CUE", .HowToGet = "gift", .Use = false}};
    EXPECT_EQ(inv.GetUsed("CUE"), J_Inventory::INFO{}); // nothing equipped: an empty entry
    EXPECT_EQ(inv.GetUsed("CHALK").Name, "CHALK_B");
    // An entry of the right type is not enough: CUE_C is found once its Use flag is set, while
    // CUE_A comes earlier in the list and is passed over.
    inv.m_Info[2].Use = true;
    EXPECT_EQ(inv.GetUsed("CUE").Name, "CUE_C");
    EXPECT_TRUE(inv.HasItem("CUE_A"));
    EXPECT_FALSE(inv.HasItem("CUE_Z"));
    EXPECT_EQ(inv.Get("CUE_C").HowToGet, "gift");
    EXPECT_EQ(inv.Get("CUE_Z"), J_Inventory::INFO{});

    // A clone owns its entries, so renaming one in the copy must not reach the source record.
    J_Inventory copy = inv.Clone();
    copy.m_Info[0].Name = "changed";
    EXPECT_EQ(inv.m_Info[0].Name, "CUE_A");

    J_Inventory2 inv2;
    inv2.Chalk = {4};
    inv2.Ball = {9};
    // The look-up spans several lists: 4 is held in Chalk and 9 in Ball.
    EXPECT_TRUE(inv2.HasItem(4));
    EXPECT_TRUE(inv2.HasItem(9));
    EXPECT_FALSE(inv2.HasItem(5));
}

TEST(RecordMethods, TurnNextFindsThePlayerEntry) {
    J_TurnNext turn;
    turn.m_Info = {{.ID = "a", .Points = 1}, {.ID = "b", .Points = 2}};
    // Unlike the inventory look-ups, this one returns a pointer that is null for an unknown
    // player, so it has to be checked before use.
    ASSERT_NE(turn.Get("b"), nullptr);
    EXPECT_EQ(turn.Get("b")->Points, 2);
    EXPECT_EQ(turn.Get("c"), nullptr);
}

TEST(RecordMethods, ChampionshipRoundIsClamped) {
    J_ChampInfo champ;
    // The field halves each round, starting at 32, with the round held to 0..4: round 3 gives 4
    // players, -3 counts as round 0 and 9 counts as round 4.
    for (auto [round, players] : {std::pair{-3, 32}, {0, 32}, {1, 16}, {2, 8}, {3, 4}, {4, 2}, {9, 2}}) {
        champ.Round = round;
        EXPECT_EQ(champ.GetRound(), players) << round;
    }
}

TEST(RecordMethods, DatesParseStrictlyAndFormatBack) {
    // These cover impossible days, including 29 February in a common year, out-of-range months,
    // hours and minutes, year 0, missing padding, a missing time, a trailing blank and a stray
    // letter.
    for (const char* bad :
         {"", "not a date", "2024-02-30 00:00:00", "2023-02-29 10:00:00", "2024-13-01 00:00:00",
          "2024-01-01 24:00:00", "2024-01-01 00:60:00", "2024-1-01 00:00:00", "2024-01-01",
          "2024-01-01 00:00:00 ", "0000-01-01 00:00:00", "2024-01-01 0a:00:00"}) {
        EXPECT_FALSE(RecordDate::Parse(bad)) << bad;
    }
    // The accepted ends: a leap day, the second before the epoch (a negative count), and the first
    // and last seconds of the years 1 to 9999.
    for (const char* good :
         {"2024-02-29 23:59:59", "1969-12-31 23:59:59", "0001-01-01 00:00:00", "9999-12-31 23:59:59"}) {
        auto date = RecordDate::Parse(good);
        ASSERT_TRUE(date) << good;
        EXPECT_EQ(date->ToString(), good);
    }
    // One day of 86400 seconds plus one second. A "T" separator is also read, but formatting
    // writes a blank.
    EXPECT_EQ(RecordDate::Parse("1970-01-02 00:00:01")->m_Seconds, 86401);
    EXPECT_EQ(RecordDate::Parse("2024-06-01T12:00:00")->ToString(), "2024-06-01 12:00:00");
}

TEST(RecordMethods, ServerInfoConvertsItsWindowBetweenUtcAndLocalTime) {
    J_ServerInfo info;
    info.StartDate = "2024-12-31 22:00:00";
    info.EndDate = "2025-01-01 03:15:00";
    EXPECT_EQ(info.GetLocalStartDate(5.5), "2025-01-01 03:30:00"); // fractional offsets and new year
    // 03:15 minus three and a half hours crosses back over midnight into the old year.
    EXPECT_EQ(info.GetLocalEndDate(-3.5), "2024-12-31 23:45:00");
    EXPECT_EQ(info.StartDate, "2024-12-31 22:00:00"); // the getters leave the record alone

    info.EndDate = "soon";
    EXPECT_EQ(info.GetLocalEndDate(), "");
    // This call rewrites the fields in place: 22:00 plus 9 hours is 07:00 the next day, and an end
    // that cannot be read becomes empty.
    info.UTCtoLOCAL(9);
    EXPECT_EQ(info.StartDate, "2025-01-01 07:00:00");
    EXPECT_EQ(info.EndDate, "");

    // A new document's window is now, in local time, until one is read.
    J_ServerInfo fresh;
    auto start = RecordDate::Parse(fresh.StartDate);
    ASSERT_TRUE(start);
    // The two clock readings happen at different moments, so a few seconds of difference are
    // allowed.
    EXPECT_LE(std::llabs(start->m_Seconds - RecordDate::NowLocal().m_Seconds), 5);
    EXPECT_FALSE(J_ServerInfo{}.GetLocalStartDate().empty());
}

TEST(RecordMethods, MaintenanceCountsDownToItsStart) {
    J_ServerMaintenance m;
    m.StartDate = "2024-05-05 10:00:00";
    const RecordDate now = *RecordDate::Parse("2024-05-05 09:58:30");
    // From 09:58:30 to 10:00:00 is 90 seconds. Once the start has passed the result goes negative
    // and is not held at zero.
    EXPECT_EQ(m.RemainingTime(now), std::chrono::seconds(90));
    EXPECT_EQ(m.RemainingTime(now.AddHours(1)), std::chrono::seconds(90 - 3600)); // begun
    auto local = m.GetStartDateLocal();
    ASSERT_TRUE(local);
    // Both sides use the machine's own offset, so the expectation does not depend on where the
    // test runs.
    EXPECT_EQ(*local, RecordDate::Parse(m.StartDate)->AddHours(RecordDate::LocalUtcOffsetHours()));

    // With no start date the answer is an empty optional, which stays distinct from zero seconds
    // left.
    m.StartDate = "";
    EXPECT_FALSE(m.RemainingTime());
    EXPECT_FALSE(m.GetStartDateLocal());
    EXPECT_FALSE(m.GetEndDateLocal());
}

TEST(RecordMethods, GiftEndDateInLocalTime) {
    J_Event_Gift::INFO gift{.Type = "g", .Gold = 10, .EndDate = "2024-01-01 00:00:00"};
    // The result is the end date as text, shifted by the given hours, and not a duration.
    EXPECT_EQ(gift.GetRemainingTime(-1), "2023-12-31 23:00:00");
    gift.EndDate = "tomorrow";
    EXPECT_EQ(gift.GetRemainingTime(), "");
}
