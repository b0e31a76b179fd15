#include "game/shot/U_BallDrag_Ball8.h"
#include "game/state/Existing.h"

#include "engine/core/Time.h"
#include "engine/math/DMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/online/U_Photon.h"
#include "game/shot/BallInHand.h"
#include "game/shot/TableTouch.h"
#include "game/shot/U_Cue.h"
#include "game/state/MatchLink.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <algorithm>
#include <vector>

namespace {

void SendBallMove() {
    MatchLink::Get().Send_BallMove();
}

U_Ball* CueBall() {
    return Existing<T_BallPosition>() ? T_BallPosition::S()->GetWhiteBall() : nullptr;
}

} // namespace

void U_BallDrag_Ball8::Start() {
    UpdateLimits();
}

// From the table's box; the map may come into the scene after this behaviour starts.
void U_BallDrag_Ball8::UpdateLimits() {
    if (D_MapBox* box = D_MapBox::S()) {
        m_LimitX = box->m_BoxSize.x / 2 - box->m_Radius / 2;
        m_LimitZ = box->m_BoxSize.z / 2 - box->m_Radius / 2;
    }
}

eng::Rigidbody* U_BallDrag_Ball8::target() const {
    return static_cast<eng::Rigidbody*>(m_Target.Get());
}

void U_BallDrag_Ball8::UpdatePosition(eng::Rigidbody* Body, eng::Vector3 Pos) {
    if (!Body) return;
    UpdateLimits();
    float x = std::clamp(Pos.x, -m_LimitX, m_LimitX);
    // Before the break the cue ball stays behind the head string.
    float headString = D_MapBox::S() ? -D_MapBox::S()->m_BoxSize.x / 4 : -m_LimitX;
    if (U_Ball8::S()->m_Ball8_ShotCount == 0 && x > headString) x = headString;
    Body->SetPosition({x, T_BallPosition::kBall8RestHeight, std::clamp(Pos.z, -m_LimitZ, m_LimitZ)});
}

// Measures from the held ball, or from the cue ball when none is held, so it serves both the drag
// and the tap that closes the placement.
bool U_BallDrag_Ball8::IsCollide() const {
    if (!Existing<T_BallPosition>()) return false;
    const auto& balls = T_BallPosition::S()->m_Balls;
    if (balls.empty()) return false;
    eng::Vector3 ref;
    if (eng::Rigidbody* held = target())
        ref = held->position();
    else if (U_Ball* cue = CueBall())
        ref = cue->transform()->position();
    BALL* rec = BALL::S();
    // Two balls touch when their centres are two radii apart, and m_RadiusSize is added as a
    // margin. With the fallback radius the limit is 0.615 plus that margin.
    float limit = 2 * (rec ? rec->m_Ball3DRadius() : 0.3075f) + m_RadiusSize;
    // The last entry is left out. The ball measured from has to be that one, or its distance of 0
    // to itself would count as an overlap.
    for (size_t i = 0; i + 1 < balls.size(); ++i) {
        U_Ball* b = balls[i];
        if (!b || !b->IsActive()) continue;
        if ((b->transform()->position() - ref).Magnitude() <= limit) return true;
    }
    return false;
}

void U_BallDrag_Ball8::Update() {
    // The opponent's device: the cue ball glides to the position last received.
    U_State* state = U_State::S();
    if (!state || state->m_MyTurn || !U_Ball8::S()->m_BallMove_Ball8) return;
    U_Ball* cue = CueBall();
    if (!cue) return;
    eng::Vector3 p = cue->transform()->position();
    // The share of the remaining way covered this frame: about 0.13 at 60 frames a second. A frame
    // of 0.2 seconds would give 1.6, and the cap at 1 keeps the ball from overshooting.
    float k = std::min(8 * eng::Time::deltaTime(), 1.0f);
    eng::Vector3 next = p + (m_NetPos - p) * k;
    if (eng::Rigidbody* body = cue->RB()) body->SetPosition(next);
    cue->transform()->SetPosition(next);
}

void U_BallDrag_Ball8::LateUpdate() {
    // Stands before the early returns, so a release is handled even if the turn or the view has
    // changed.
    if (eng::Rigidbody* held = target(); held && !table_touch::Held()) {
        // A ball let go on top of another returns to its last free spot, and this happens before
        // the final send.
        if (m_Collide) held->SetPosition(m_SafePos);
        SendBallMove();
        m_Target.Reset();
        StartCoroutine(ResetRadius());
    }
    U_State* state = U_State::S();
    if (!state || !U_Ball8::S()->m_BallMove_Ball8 || !state->m_MyTurn || !ball_in_hand::TopView()) return;

    eng::Vector3 touch;
    if (!ball_in_hand::TouchPoint(touch)) return;
    if (table_touch::Began()) {
        std::vector<eng::RaycastHit> hits;
        ball_in_hand::RayDown(touch, m_Mask, hits);
        eng::Rigidbody* body = nullptr;
        // Other balls under the touch are passed over; just the one named 16 can be picked up
        // here.
        for (const eng::RaycastHit& h : hits)
            if (eng::GameObject* ball = ball_in_hand::BallOf(h); ball && ball->name() == "16") {
                body = ball->GetComponent<eng::Rigidbody>();
                break;
            }
        if (body) {
            m_Target = body;
            // The starting spot serves as the first safe one, in case the drag overlaps a ball
            // from its first frame. As the last sent position it also holds back a send until the
            // ball has moved.
            m_SafePos = m_SendLastPos = body->position();
            m_Pos = body->position() - touch;
            m_FirstIn = true;
            if (m_Radius == 0)
                if (auto* sphere = body->gameObject()->GetComponent<eng::SphereCollider>())
                    m_Radius = sphere->radius();
            if (Existing<T_BallPosition>()) T_BallPosition::S()->SetRadius(m_Radius);
        } else {
            m_FirstIn = false;
            // A tap elsewhere aims at the tapped point and closes the placement, unless the cue
            // ball overlaps a ball where it lies.
            eng::Camera* camera = ball_in_hand::TouchCamera();
            U_Cue* cue = Existing<U_Cue>();
            if (!IsCollide() && camera && cue && cue->m_Target) {
                // For a camera looking straight down, a depth equal to its height puts the point
                // at world height 0.
                eng::Vector3 point = table_touch::WorldPoint(*camera, camera->transform()->position().y);
                eng::Vector3 from = cue->m_Target->transform()->position();
                // The angle runs from the tapped point to the ball, and the 180 taken off below
                // turns it round. A ball at the centre and a tap at x = 5, z = 0 give -90, wrapped
                // to 270, so 90 is passed on.
                float a = eng::dmath::Atan2Deg(from.x - point.x, from.z - point.z);
                if (a < 0) a += 360;
                cue->MoveToTarget();
                TableControls::Get().EndBallMove_Ball8(a - 180);
            }
        }
    }
    if (m_FirstIn && table_touch::Held()) {
        eng::Rigidbody* held = target();
        UpdatePosition(held, touch + m_Pos);
        m_Collide = IsCollide();
        // Updated just while the ball is clear of the others, so it is still a free spot when the
        // release needs it.
        if (!m_Collide && held) m_SafePos = held->position();
    }
    if (eng::Rigidbody* held = target()) {
        float now = eng::Time::time();
        // Sends are at least m_SendTime apart and need a move of 0.00001 units or more, the root
        // of 1e-10. The release sends without this check, so the last position is not lost to the
        // timer.
        if (now >= m_Time && (held->position() - m_SendLastPos).SqrMagnitude() >= 1e-10f) {
            m_Time = now + m_SendTime;
            m_SendLastPos = held->position();
            SendBallMove();
        }
    }
}

void U_BallDrag_Ball8::EndOpponentPlacement() {
    if (T_BallPosition* rack = Existing<T_BallPosition>())
        if (U_Ball* white = rack->GetWhiteBall()) white->SetPosition(m_NetPos);
    TableControls::Get().SetBallMove_Ball8(false);
}

eng::Task U_BallDrag_Ball8::ResetRadius() {
    co_await eng::WaitForSeconds(0.5f);
    ball_in_hand::RestoreRadius(m_Radius);
}
