/*
 * Watches for a new touch and, when the ray down from it meets ball 16, has TableControls open the
 * placement again.
 */
#include "game/shot/U_BallDrag2_Ball8.h"

#include "engine/physics/Collider.h"
#include "game/shot/BallInHand.h"
#include "game/shot/TableTouch.h"
#include "game/state/TableControls.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <vector>

void U_BallDrag2_Ball8::Update() {
    U_Ball8* b8 = U_Ball8::S();
    if (b8->m_BallMove_Ball8 || !b8->m_BallMove2_Ball8 || !table_touch::Began()) return;
    eng::Vector3 touch;
    if (!ball_in_hand::TouchPoint(touch)) return;
    std::vector<eng::RaycastHit> hits;
    ball_in_hand::RayDown(touch, m_Mask, hits);
    // Goes through the whole list, so another collider lying above the cue ball does not hide it.
    for (const eng::RaycastHit& h : hits) {
        eng::GameObject* g = ball_in_hand::BallOf(h);
        U_Ball* ball = g ? g->GetComponent<U_Ball>() : nullptr;
        if (ball && ball->m_BallNumber == 16) {
            TableControls::Get().SetBallMove_Ball8(true);
            return;
        }
    }
}
