// The practice table of each discipline holds its rack's balls and nothing more: three on the
// three-cushion table, four on the four-ball one, sixteen on the eight-ball one, each a ball
// of that rack, with the table dressed for drawing every frame from the first one on, as the
// client does (a dressing that asked for the rack before the map came would make a carom rack
// of its own: three stray balls on the pool table, drawn, colliding and falling).

#include "../PracticeTestSupport.h"
#include "engine/core/GameObject.h"
#include "game/scenes/TableDressing.h"
#include "game/table/T_BallPosition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(TableBalls, EachDisciplineHoldsOnlyItsRacksBalls) {
    struct Case {
        GameType type;
        size_t count;
    };
    for (Case c : {Case{GameType::PRACTICE_WORLD_LARGE_CUSHION3, 3},
                   Case{GameType::PRACTICE_KOR_MEDIUM_BALL4, 4}, Case{GameType::PRACTICE_BALL8, 16}}) {
        SCOPED_TRACE(GameTypeName(c.type));
        practice_test::QuietLog quiet;
        PracticeDriver d(PracticeDriver::Options::For(c.type, 5));
        TableDressing view;
        d.world().SetRenderHook([&] { view.Sync(d.world()); });
        ASSERT_TRUE(d.Start()) << d.error();
        d.Frames(30);
        const T_BallPosition* rack = T_BallPosition::S();
        ASSERT_TRUE(rack);
        std::set<const U_Ball*> racked;
        for (const auto& b : rack->m_Balls)
            racked.insert(b.Get());
        EXPECT_EQ(racked.size(), c.count);
        std::vector<std::string> strays;
        size_t inScene = 0;
        for (U_Ball* b : d.world().FindObjectsOfType<U_Ball>(true)) {
            ++inScene;
            if (!racked.count(b)) strays.push_back(b->gameObject()->name());
        }
        EXPECT_EQ(inScene, c.count);
        EXPECT_TRUE(strays.empty()) << "stray ball " << (strays.empty() ? "" : strays.front());
        EXPECT_EQ(d.world().FindObjectsOfType<T_BallPosition>(true).size(), 1u) << "one rack";
    }
}

} // namespace
