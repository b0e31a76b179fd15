// A practice game of each discipline played through the HUD by synthetic touches only: the
// heading by a touch on the table, the spin by a drag on the spin control, cut/follow by a press
// on the slider, the power by the pull of the power control.
#include "../../game/PracticeTestSupport.h"
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Table {
    GameType type;
    int maxShots;
    bool untilGameEnds;
};

class TouchGame : public testing::TestWithParam<Table> {};

TEST_P(TouchGame, PlaysThroughTheHud) {
    practice_test::QuietLog quiet;
    const Table& t = GetParam();
    PracticeDriver d(PracticeDriver::Options::For(t.type, 21));
    ASSERT_TRUE(d.Start()) << d.error();
    eng::Random random(21);
    int shots = 0;
    bool ended = false;
    for (; shots < t.maxShots && !ended; ++shots) {
        PracticeDriver::Stroke stroke = d.SuggestStroke(random);
        PracticeDriver::Shot shot = d.PlayByTouch(stroke);
        ASSERT_TRUE(shot.m_Struck) << "shot " << shots + 1;
        ASSERT_TRUE(shot.m_Closed) << "shot " << shots + 1;
        float diff = std::fabs(shot.m_Heading - stroke.m_Angle);
        if (diff > 180) diff = 360 - diff;
        EXPECT_LT(diff, 0.5f) << "shot " << shots + 1 << ": the cue turned to the touch";
        // Every shot is a point or a new inning.
        EXPECT_EQ(shot.m_Inning + shot.m_Points, shots + 2) << "shot " << shots + 1;
        ended = shot.m_Restarted;
    }
    if (t.untilGameEnds) {
        EXPECT_TRUE(ended) << "the eight-ball game ended within " << shots << " shots";
    }
}

INSTANTIATE_TEST_SUITE_P(Disciplines, TouchGame,
                         testing::Values(Table{GameType::PRACTICE_WORLD_LARGE_CUSHION3, 12, false},
                                         Table{GameType::PRACTICE_KOR_MEDIUM_BALL4, 12, false},
                                         Table{GameType::PRACTICE_BALL8, 120, true}));

} // namespace
