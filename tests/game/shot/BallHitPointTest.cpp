// The aiming guide on the real tables: full-ball and grazing hits, a cushion ahead, a cue ball
// touching a cushion, the bed never chosen, and an unchanged aim that casts nothing.
#include "game/shot/U_BallHitPoint.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/math/DMath.h"
#include "engine/math/Heading.h"
#include "engine/physics/Collider.h"
#include "game/shot/U_Cue.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;
using practice_test::PlaceBall;

namespace {

class Guide : public testing::Test {
protected:
    void Open(GameType type) {
        d = std::make_unique<PracticeDriver>(PracticeDriver::Options::For(type, 11));
        ASSERT_TRUE(d->Start()) << d->error();
        d->CloseBallInHand({0, 0, 5});
        guide = U_BallHitPoint::S();
        cue = U_Cue::S();
        r = BALL::S()->m_Ball3DRadius();
        ASSERT_NE(guide, nullptr);
    }
    void Aim(float heading) {
        cue->gameObject()->SendMessage("SetAngle", heading);
        d->Frames(1);
    }
    // Clears the table but for the cue ball and one object ball at the given points.
    U_Ball* TwoBalls(Vector3 cueAt, Vector3 objectAt) {
        U_Ball* cb = d->cueBall();
        U_Ball* object = nullptr;
        for (U_Ball* b : d->balls()) {
            if (b == cb) continue;
            if (!object) {
                object = b;
                PlaceBall(b, objectAt.x, objectAt.z);
            } else {
                b->gameObject()->SetActive(false);
            }
        }
        PlaceBall(cb, cueAt.x, cueAt.z);
        cue->MoveToTarget();
        d->Frames(1);
        return object;
    }
    float PathLength(const U_BallHitPoint::LINE& l) const { return (l.m_End - l.m_Start).Magnitude(); }

    practice_test::QuietLog quiet;
    std::unique_ptr<PracticeDriver> d;
    U_BallHitPoint* guide = nullptr;
    U_Cue* cue = nullptr;
    float r = 0;
};

TEST_F(Guide, FullBallAndGrazingHitsOnTheEightBallTable) {
    Open(GameType::PRACTICE_BALL8);
    TwoBalls({-6, 0, 0}, {0, 0, 0});
    Aim(90); // straight at the object ball
    ASSERT_NE(guide->m_IdxHit, -1);
    EXPECT_NEAR(guide->m_Thickness, 0, 0.01f);
    EXPECT_NEAR(PathLength(guide->m_TopLineThis), 0, 0.05f) << "head-on: the cue ball stops";
    EXPECT_NEAR(PathLength(guide->m_TopLineOther), guide->m_LineLength, 1e-3f);
    EXPECT_NEAR(guide->m_HitPoint.x, -2 * r, 1e-3f) << "the ghost ball touches the object ball";

    // Just touching on either side: thickness +1 / -1 with a full-length cue-ball path.
    float graze = dmath::AsinDeg(2 * r * 0.999f / 6);
    float sides[2];
    for (int i = 0; i < 2; ++i) {
        Aim(90 + (i == 0 ? graze : -graze));
        ASSERT_NE(guide->m_IdxHit, -1);
        sides[i] = guide->m_Thickness;
        EXPECT_NEAR(std::fabs(guide->m_Thickness), 1, 0.05f);
        EXPECT_NEAR(PathLength(guide->m_TopLineThis), guide->m_LineLength, 0.2f);
    }
    EXPECT_LT(sides[0] * sides[1], 0) << "the two sides have opposite signs";
}

TEST_F(Guide, CushionAheadAndCueBallAgainstACushion) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    D_MapBox* box = D_MapBox::S();
    float halfZ = box->m_BoxSize.z / 2;
    TwoBalls({-8, 0, 0}, {8, 0, 4});
    Aim(0); // along +z: nothing but the long cushion
    ASSERT_NE(guide->m_IdxHit, -1);
    EXPECT_EQ(guide->m_Thickness, 1000);
    EXPECT_FALSE(guide->m_TopLineThis.IsActive() || guide->m_TopLineOther.IsActive());
    EXPECT_NEAR(guide->m_HitPoint.z, halfZ - r, 0.02f) << "the ghost ball sits one radius off the cushion";

    // The cue ball touching that cushion, aiming along it at a ball.
    TwoBalls({-8, 0, halfZ - r}, {0, 0, halfZ - r});
    Aim(90);
    ASSERT_NE(guide->m_IdxHit, -1);
    EXPECT_LT(guide->m_Thickness, 1000) << "the ball ahead is found, not the touching cushion";
    EXPECT_NEAR(guide->m_Thickness, 0, 0.02f);
}

TEST_F(Guide, TheBedIsNeverChosen) {
    Open(GameType::PRACTICE_BALL8);
    for (float a = 0; a < 360; a += 7.5f) {
        Aim(a);
        RaycastHit hit = guide->GetRaycastHit();
        ASSERT_NE(hit.collider, nullptr) << a;
        EXPECT_NE(hit.collider->gameObject()->name(), "bottom") << a;
        EXPECT_LE(Vector3::Dot(HeadingDirection(a), hit.normal), 0) << a;
    }
}

TEST_F(Guide, AnUnchangedAimCastsNothing) {
    Open(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
    Aim(83);
    int casts = guide->castCount();
    float thickness = guide->m_Thickness;
    d->Frames(20);
    EXPECT_EQ(guide->castCount(), casts);
    // Moving a ball does not move the aim: the guide keeps its prediction.
    U_Ball* red = T_BallPosition::S()->m_Balls[2];
    PlaceBall(red, 0, 5);
    d->Frames(2);
    EXPECT_EQ(guide->castCount(), casts);
    EXPECT_EQ(guide->m_Thickness, thickness);
    Aim(84);
    EXPECT_GT(guide->castCount(), casts);
}

} // namespace
