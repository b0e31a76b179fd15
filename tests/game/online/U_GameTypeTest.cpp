// The matchmaking key: its exact text, the match set-ups, and the older comma form.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/online/records/U_GameType.h"

// Compares the JSON of a match description character by character, because the text serves as a
// key: field order, defaults written out and escaping all matter. The Set methods fill the
// description for one kind of match, and the tests apply them in sequence to one object to see
// what each clears and what it keeps. FromJSON is the way back and accepts both the JSON text and
// a comma list. The rack generator is tested separately, over many seeds.
TEST(U_GameType, ToJSONIsExactlyTheMatchmakingText) {
    U_GameType type;
    EXPECT_EQ(type.ToJSON(),
              R"({"m_MatchVersion":0,"m_TypeDB":0,"m_GameType":0,"m_Idx":0,"m_Price":0,"m_Chalk":0,)"
              R"("m_Chip":0,"m_WinPoint":0,"m_MaxShotTime":0,"m_Friendly":false,"m_PrivatePassword":"",)"
              R"("m_WinningPoints":0,"m_BundleVersion56":false})");

    // The discipline is set by its own call and written as a number, here 2. SetRanking takes
    // match version, type, index, price, chalk, chip, win points and shot time, in that order.
    type.SetGameType(GameType::RANKING_BALL8);
    type.SetRanking(3, 201, 1, 2000, 0, 1000, 5, 45);
    EXPECT_EQ(type.ToJSON(),
              R"({"m_MatchVersion":3,"m_TypeDB":201,"m_GameType":2,"m_Idx":1,"m_Price":2000,)"
              R"("m_Chalk":0,"m_Chip":1000,"m_WinPoint":5,"m_MaxShotTime":45,"m_Friendly":false,)"
              R"("m_PrivatePassword":"","m_WinningPoints":0,"m_BundleVersion56":false})");

    type.SetGameType(GameType::PRACTICE_KOR_MEDIUM_BALL4);
    // The earlier ranking values must be gone: type, index, price and chip return to 0 and the
    // shot time to 30. In the password the quote and backslash are escaped, while the Korean
    // letter is written as it is.
    type.SetPrivate(-2, "a\"b\\c 한", 10);
    type.m_BundleVersion56 = true;
    EXPECT_EQ(type.ToJSON(),
              R"({"m_MatchVersion":-2,"m_TypeDB":0,"m_GameType":21,"m_Idx":0,"m_Price":0,"m_Chalk":0,)"
              R"("m_Chip":0,"m_WinPoint":10,"m_MaxShotTime":30,"m_Friendly":false,)"
              R"("m_PrivatePassword":"a\"b\\c 한","m_WinningPoints":0,"m_BundleVersion56":true})");

    // The same text reads back as the same match.
    auto back = U_GameType::FromJSON(type.ToJSON());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, type);
    EXPECT_EQ(back->ToJSON(), type.ToJSON());
}

TEST(U_GameType, SetUpsResetTheMatchButKeepDisciplineAndVersion) {
    U_GameType type;
    type.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
    // Every argument is nonzero, so a field that the next set-up fails to clear would show.
    type.SetRanking(4, 7, 2, 300, 20, 150, 12, 40);
    // SetRanking does not take this value, so it is set by hand to prove that SetFriendly clears
    // it.
    type.m_WinningPoints = 9;
    type.SetFriendly(4, 10);
    EXPECT_EQ(type.m_TypeDB, 0);
    EXPECT_EQ(type.m_Idx, 0);
    EXPECT_EQ(type.m_Price, 0);
    EXPECT_EQ(type.m_Chalk, 0);
    EXPECT_EQ(type.m_Chip, 0);
    EXPECT_EQ(type.m_WinningPoints, 0);
    EXPECT_EQ(type.m_WinPoint, 10);
    EXPECT_EQ(type.m_MaxShotTime, 30);
    EXPECT_TRUE(type.m_Friendly);
    EXPECT_EQ(type.GetGameType(), GameType::RANKING_WORLD_LARGE_CUSHION3);
    EXPECT_EQ(type.m_MatchVersion, 4);

    type.SetPrivate(5, "1234", 8);
    EXPECT_TRUE(type.IsPrivate());
    EXPECT_FALSE(type.m_Friendly);
    // SetSingle takes no version, so the 5 from the private match stays. It also ends the private
    // state and brings its own win points.
    type.SetSingle();
    EXPECT_FALSE(type.IsPrivate());
    EXPECT_EQ(type.m_WinPoint, 5);
    EXPECT_EQ(type.m_MaxShotTime, 30);
    EXPECT_EQ(type.m_MatchVersion, 5);
}

TEST(U_GameType, DisciplineTests) {
    struct Case {
        int type;
        bool cushion3, ball4, ball8;
    };
    // Each discipline has a low number and one 20 higher. Other numbers, including negative ones,
    // belong to none.
    for (Case c : {Case{0, true, false, false},
                   {20, true, false, false},
                   {1, false, true, false},
                   {21, false, true, false},
                   {2, false, false, true},
                   {22, false, false, true},
                   {3, false, false, false},
                   {25, false, false, false},
                   {-1, false, false, false}}) {
        U_GameType t;
        t.m_GameType = c.type;
        EXPECT_EQ(t.Is3Cushion(), c.cushion3) << c.type;
        EXPECT_EQ(t.IsBall4(), c.ball4) << c.type;
        EXPECT_EQ(t.IsBall8(), c.ball8) << c.type;
    }
    int cushion3 = 0, ball4 = 0;
    // Each accepted type adds bit t % 16, so one sum stands for the whole range. Two accepted
    // types with the same remainder would carry into the next bit: 4 and 20 would add up to 32,
    // not 16, and the comparison would fail.
    for (int t = -1; t <= 30; ++t) {
        cushion3 += U_GameType::Is3Cushion_BundleVersion56(t) ? 1 << (t % 16) : 0;
        ball4 += U_GameType::IsBall4_BundleVersion56(t) ? 1 << (t % 16) : 0;
    }
    EXPECT_EQ(cushion3, (1 << 0) | (1 << 2) | (1 << 4) | (1 << 8) | (1 << 10) | (1 << 12));
    EXPECT_EQ(ball4, (1 << 1) | (1 << 3) | (1 << 5) | (1 << 9) | (1 << 11) | (1 << 13));
}

TEST(U_GameType, FromJSONReadsTheOlderCommaForm) {
    // The nine parts are index, price, chalk, chip, win points, shot time, friendly, password and
    // game type. An empty password part means the match is not private.
    auto full = U_GameType::FromJSON("3,100,0,50,10,30,False,,1");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->m_Idx, 3);
    EXPECT_EQ(full->m_Price, 100);
    EXPECT_EQ(full->m_Chalk, 0);
    EXPECT_EQ(full->m_Chip, 50);
    EXPECT_EQ(full->m_WinPoint, 10);
    EXPECT_EQ(full->m_MaxShotTime, 30);
    EXPECT_FALSE(full->m_Friendly);
    EXPECT_FALSE(full->IsPrivate());
    EXPECT_EQ(full->m_GameType, 1);

    // Text without a comma is a list of one part, and the parts left out keep their defaults.
    auto one = U_GameType::FromJSON("7");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->m_Idx, 7);
    EXPECT_EQ(one->m_GameType, 0);
    EXPECT_EQ(one->m_Price, 0);

    // Parts that are not whole numbers store 0; "true" in any case is friendly; the password is
    // kept as written; parts beyond the ninth are ignored.
    auto odd = U_GameType::FromJSON("x,2.5,-4, 9 ,99999999999,,TRUE, pw ,22,5,6");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->m_Idx, 0);
    EXPECT_EQ(odd->m_Price, 0);
    EXPECT_EQ(odd->m_Chalk, -4);
    EXPECT_EQ(odd->m_Chip, 9);
    // A number too large for an int stores 0 instead of a wrapped value. Blanks around a number,
    // as in " 9 ", are dropped, unlike those of the password.
    EXPECT_EQ(odd->m_WinPoint, 0);
    EXPECT_EQ(odd->m_MaxShotTime, 0);
    EXPECT_TRUE(odd->m_Friendly);
    EXPECT_EQ(odd->m_PrivatePassword, " pw ");
    EXPECT_EQ(odd->m_GameType, 22);
    // Seven parts are enough to reach the friendly flag, and "yes" does not count as true.
    EXPECT_FALSE(U_GameType::FromJSON("1,2,3,4,5,6,yes")->m_Friendly);
}

TEST(U_GameType, FromJSONOfEmptyOrBrokenText) {
    // Empty text is a valid default description and not a failure, so the result has a value.
    auto empty = U_GameType::FromJSON("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, U_GameType{});

    eng::LogCapture log;
    // Text starting with a brace is read as JSON. When it is broken there is no result, and one
    // warning is logged.
    EXPECT_FALSE(U_GameType::FromJSON("{\"m_Idx\":"));
    EXPECT_EQ(log.Count("U_GameType", eng::LogLevel::Warning), 1);
    // A field of the wrong type keeps its default and does not spoil the other fields.
    auto partial = U_GameType::FromJSON(R"({"m_Idx":4,"m_Friendly":"yes"})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->m_Idx, 4);
    EXPECT_FALSE(partial->m_Friendly);
}

TEST(U_GameType, EveryRackHasTheEightInTheMiddleAndMixedBackCorners) {
    // The eight belongs to neither group, so it can never satisfy the corner rule.
    const auto solid = [](int n) { return n >= 1 && n <= 7; };
    const auto stripe = [](int n) { return n >= 9 && n <= 15; };
    int differentFromFirst = 0;
    std::array<int, 15> first{};
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        const std::array<int, 15> rack = U_GameType::GetBall8Numbers(seed);
        SCOPED_TRACE(seed);
        // There are sixteen slots so that a ball's number is its index. The range assertions come
        // before the increment to keep it inside the array.
        std::array<int, 16> seen{};
        for (int n : rack) {
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 15);
            ++seen[n];
        }
        for (int n = 1; n <= 15; ++n)
            ASSERT_EQ(seen[n], 1) << "ball " << n;
        // The rack is laid out in rows of 1 to 5 balls starting at 0, 1, 3, 6 and 10. Index 4 is
        // therefore the middle of the third row, and 10 and 14 are the ends of the last.
        ASSERT_EQ(rack[4], 8);
        ASSERT_TRUE((solid(rack[10]) && stripe(rack[14])) || (stripe(rack[10]) && solid(rack[14])));
        if (seed == 0) first = rack;
        differentFromFirst += rack != first;
    }
    // The seed decides the rack: the same seed gives the same one, and racks differ.
    EXPECT_EQ(U_GameType::GetBall8Numbers(0), first);
    // Seed 0 is compared with itself and adds nothing. The bound stays below 1999 so that some
    // seeds may deal the same rack.
    EXPECT_GT(differentFromFirst, 1900);
    // No seed is given here, so only the fixed place of the eight can be expected.
    const std::array<int, 15> a = U_GameType::GetBall8Numbers();
    EXPECT_EQ(a[4], 8);
}
