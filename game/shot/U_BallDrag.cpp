#include "game/shot/U_BallDrag.h"
#include "game/state/Existing.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/shot/BallInHand.h"
#include "game/shot/TableTouch.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"

#include <algorithm>
#include <vector>

void U_BallDrag::Start() {
    UpdateLimits();
}

// From the table's box; the map may come into the scene after this behaviour starts.
void U_BallDrag::UpdateLimits() {
    if (D_MapBox* box = D_MapBox::S()) {
        // Half of m_Radius is taken off so the ball's edge, not its centre, stops at the box: 28
        // and 0.6 give 13.7.
        m_LimitX = box->m_BoxSize.x / 2 - box->m_Radius / 2;
        m_LimitZ = box->m_BoxSize.z / 2 - box->m_Radius / 2;
    }
}

eng::Rigidbody* U_BallDrag::target() const {
    return static_cast<eng::Rigidbody*>(m_Target.Get());
}

void U_BallDrag::UpdatePosition(eng::Rigidbody* Body, eng::Vector3 Pos) {
    if (!Body) return;
    UpdateLimits();
    float half = D_MapBox::S() ? D_MapBox::S()->m_Radius / 2 : 0.3075f;
    Body->SetPosition({std::clamp(Pos.x, -m_LimitX, m_LimitX), half, std::clamp(Pos.z, -m_LimitZ, m_LimitZ)});
}

void U_BallDrag::Update() {
    // Stands before the early returns, so a drag also ends when the placement or the top view was
    // switched off meanwhile.
    if (m_Target && !table_touch::Held()) {
        m_Target.Reset();
        StartCoroutine(ResetRadius());
    }
    U_State* state = U_State::S();
    if (!state || !state->m_SingleGame || !state->m_BallMove || !ball_in_hand::TopView()) return;

    eng::Vector3 touch;
    if (!ball_in_hand::TouchPoint(touch)) return;
    if (table_touch::Began()) {
        std::vector<eng::RaycastHit> hits;
        ball_in_hand::RayDown(touch, m_Mask, hits);
        eng::Rigidbody* body = nullptr;
        for (const eng::RaycastHit& h : hits)
            if (eng::GameObject* ball = ball_in_hand::BallOf(h)) {
                body = ball->GetComponent<eng::Rigidbody>();
                break;
            }
        if (body) {
            m_Target = body;
            // Keeping the offset stops the ball from jumping to the touch when it is gripped off
            // centre.
            m_Pos = body->position() - touch;
            m_FirstIn = true;
            // Measured once, while the spheres have their normal size. A second pick-up soon after
            // a release could otherwise read the enlarged radius as the normal one.
            if (m_Radius == 0)
                if (auto* sphere = body->gameObject()->GetComponent<eng::SphereCollider>())
                    m_Radius = sphere->radius();
            if (Existing<T_BallPosition>()) T_BallPosition::S()->SetRadius(m_Radius + m_RadiusSize);
        } else {
            m_FirstIn = false;
        }
    }
    if (m_FirstIn && table_touch::Held())
        UpdatePosition(target(), touch + m_Pos);
    else
        m_FirstIn = false;
}

eng::Task U_BallDrag::ResetRadius() {
    co_await eng::WaitForSeconds(0.5f);
    ball_in_hand::RestoreRadius(m_Radius);
}
