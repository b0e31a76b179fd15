#include "game/table/U_Ball.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Heading.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Tools.h"

using namespace eng;

namespace {

// The live record when there is one, otherwise default values, so callers never have to test for
// null.
const BALL_Values& Record() {
    static const BALL_Values defaults;
    const BALL* b = BALL::S();
    return b ? static_cast<const BALL_Values&>(*b) : defaults;
}

// A ball-in-hand placement is running (carom or eight-ball).
bool Placing(U_Ball8* solver) {
    // Without a solver only the shared state can tell; with one, either its state or its own
    // eight-ball flag is enough.
    if (!solver) return U_State::S() && U_State::S()->m_BallMove;
    const U_State* st = solver->State();
    return (st && st->m_BallMove) || solver->m_BallMove_Ball8;
}

} // namespace

// --- SPIN ---

void U_Ball::SPIN::Reset() {
    // The position of the last hit outlives a reset, since GetHitLength measures from it.
    const Vector3 keep = m_PrevHitPos;
    *this = SPIN{};
    m_PrevHitPos = keep;
}

// Everything is copied but the index, which starts again at 0.
U_Ball::SPIN U_Ball::SPIN::Clone() const {
    SPIN s = *this;
    s.m_Idx = 0;
    return s;
}

void U_Ball::SPIN::Update(float DeltaTime) {
    const BALL* rec = BALL::S();
    Update(DeltaTime, rec ? static_cast<const BALL_Values&>(*rec) : BALL_Values{});
}

// --- HIT ---

U_Ball::HIT::HIT(GameObject* This, GameObject* Other, Vector3 normal, Vector3 point)
    : m_This(This), m_Other(Other), m_Normal{normal.x, 0, normal.z}, m_Point(point) {
    // By the time of the callback the contact may already have changed the body's velocity, so
    // both balls go back to what FixedUpdate last saved. Only m_Vel is restored here, not the
    // body.
    m_ThisBall = This->GetComponent<U_Ball>();
    if (m_ThisBall) {
        m_ThisBall->m_Vel = m_ThisBall->m_PrevVeclocity;
        m_ThisVelocity = m_ThisBall->m_Vel;
    }
    // Null for a cushion or a pocket; the other velocity then keeps its initial value.
    m_OtherBall = Other->GetComponent<U_Ball>();
    if (m_OtherBall) {
        m_OtherBall->m_Vel = m_OtherBall->m_PrevVeclocity;
        m_OtherVelocity = m_OtherBall->m_Vel;
    }
    // Carom cushions are straight: their normals get whole-number components.
    if (!T_BallPosition::IsBall8() && Other->CompareTag("cushion"))
        m_Normal = {Mathf::RoundToEven(m_Normal.x), Mathf::RoundToEven(m_Normal.y),
                    Mathf::RoundToEven(m_Normal.z)};
}

// --- U_Ball ---

U_Ball8* U_Ball::Solver() {
    // Looked up on first use and kept. While there is no solver the search repeats on each call
    // and the result is null, so callers test it.
    if (!m_Solver) m_Solver = U_Ball8::S();
    return m_Solver.Get();
}

void U_Ball::Awake() {
    Rigidbody* rb = Body();
    if (!rb) return;
    rb->SetMaxAngularVelocity(100);
    if (!rb->isKinematic()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
    }
    SetVelocity({});
    // Leaves the shadow 8% of the radius above the ball's lowest point, just clear of the bed
    // under a resting ball.
    if (m_Shadow) m_Shadow->transform()->SetLocalPosition({0, -0.92f * Record().m_Ball3DRadius(), 0});
}

void U_Ball::BeginShot(World& world) {
    if (T_BallPosition::HasInstance()) T_BallPosition::S()->m_CoreShotShowing = false;
    world.RestartFixedPhase();
    if (U_Ball8::HasInstance()) U_Ball8::S()->m_ShotStep = world.time().fixedStepCount;
    if (PhysicsWorld* physics = PhysicsWorld::Of(world)) physics->RestartContacts();
    // A stroke starts from a table at rest: every ball asleep where it lies, with no velocity,
    // no turn and no sleep timer left from before. What a ball did since the last stroke (a
    // settle after the final positions came, a creep under the rest threshold, a spin left by
    // the ball-in-hand drag) is not sent to the other device, so it must not shape the stroke.
    if (T_BallPosition* rack = T_BallPosition::HasInstance() ? T_BallPosition::S() : nullptr)
        for (U_Ball* b : rack->Balls())
            if (Rigidbody* rb = b->Body(); rb && !rb->isKinematic()) {
                b->SetVelocity({});
                rb->Sleep();
            }
}

void U_Ball::Storke(const rules::StrokeParams& Stroke) {
    BeginShot(GO()->world());
    const rules::CueBallLaunch launch = rules::LaunchCueBall(Stroke, Record().m_RollPower);
    m_Spin.Reset();
    m_Spin.m_SpinRoll = launch.rollDirection;
    m_Spin.m_SpinSidePower = launch.sidePower;
    m_Spin.m_SpinRollPower = launch.rollPower;
    m_Spin.m_PrevHitPos = TR()->localPosition();
    if (Rigidbody* rb = Body()) rb->WakeUp();
    SetVelocity(launch.velocity);
}

// Keeps m_Vel and the body in step; without a body only m_Vel changes.
void U_Ball::SetVelocity(Vector3 V) {
    m_Vel = V;
    if (Rigidbody* rb = Body()) rb->SetVelocity(V);
}

void U_Ball::SetPosition(Vector3 P) {
    if (T_BallPosition::HasInstance()) T_BallPosition::S()->m_CoreShotShowing = false;
    Rigidbody* rb = Body();
    if (rb && !rb->isKinematic()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
    }
    SetVelocity({});
    m_LastHitObj.Reset();
    m_Spin.Reset();
    if (rb) rb->SetPosition(P);
    TR()->SetPosition(P);
}

void U_Ball::Stop() {
    // Hands the ball back to the solver in case a pocket had released it.
    m_Proc = true;
    SetVelocity({});
    m_LastHitObj.Reset();
    m_Spin.Reset();
    if (GameObject* c = GO()->Find("Controller")) c->SetActive(false);
    if (auto* sphere = GO()->GetComponent<SphereCollider>()) sphere->SetRadius(Record().m_Ball3DRadius());
}

void U_Ball::SetBall(int number, const std::string& material) {
    m_BallNumber = number;
    m_Material = material;
}

void U_Ball::SetNumberUP() {
    TR()->SetLocalRotation(Quaternion::identity());
    if (m_Ball) m_Ball->SetLocalRotation(Quaternion::Euler(-90, 180, 0));
}

bool U_Ball::IsActive() const {
    return gameObject()->activeInHierarchy();
}

// Hits count only on the player's own turn with no four-ball throw under way; with no state object
// they are all recorded. The hit is already in m_HitInfo when it is announced, and type 255 is
// announced without a ball.
void U_Ball::AddHitInfo(U_Ball* Obj, int BallType) {
    if (const U_State* st = U_State::S())
        if (!st->m_MyTurn || st->m_Ball4_Throw != U_State::BALL4_THROW::NONE) return;
    m_HitInfo.push_back(BallType);
    // The live announcements of the scoring (cushion counts, bank shots, fouls).
    TableControls::Get().AnnounceHit(*this, BallType == 255 ? nullptr : Obj);
}

// The straight distance from the last hit position, not the length of the path rolled.
float U_Ball::GetHitLength() {
    return Vector3::Distance(TR()->localPosition(), m_Spin.m_PrevHitPos);
}

bool U_Ball::IsCollisionStay(Transform* OtherBall) {
    const T_BallPosition* rack = T_BallPosition::HasInstance() ? T_BallPosition::S() : nullptr;
    if (!rack) return false;
    const float reach = 3 * Record().m_Ball3DRadius();
    const Vector3 me = TR()->localPosition();
    size_t count = rack->m_Balls.size();
    if (T_BallPosition::IsBall8() && count > 0) --count; // the cue ball is not searched
    for (size_t i = 0; i < count; ++i) {
        U_Ball* b = rack->m_Balls[i].Get();
        // A ball off the table (pocketed, or not used by the shot) is nobody's neighbour.
        if (!b || b == this || b->TR() == OtherBall || !b->IsActive()) continue;
        if (Vector3::Distance(b->TR()->localPosition(), me) < reach) return true;
    }
    return false;
}

void U_Ball::FixedUpdate() {
    U_Ball8* solver = Solver();
    Rigidbody* rb = Body();
    if (!rb || !solver || T_BallPosition::ShowingCoreShot()) return;
    if (Placing(solver)) {
        m_Vel = {};
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
        return;
    }
    // A ball asleep with no spin left stays as it is (the model gives zero from zero), so only
    // what the step would leave behind is written; a keyframe due is taken by the model step.
    if (rb->IsSleeping() && m_Spin.m_SpinRollPower == 0 && m_Spin.m_CRoll == 0 &&
        m_Spin.m_SpinSidePower == 0 && !solver->m_BallRecAdd) {
        m_Vel = {};
        m_PrevVeclocity = rb->velocity();
        return;
    }
    const float dt = GO()->world().time().fixedDeltaTime;
    const Vector3 v = rb->velocity();
    float h = v.x * v.x + v.z * v.z;
    if (h < 0.00001f) h = 0;
    m_Vel = {v.x, 0, v.z};
    solver->ProcPhysicsStep(m_Spin, m_Vel, dt);
    if (m_Proc && (m_Vel != Vector3::zero() || h > 0)) rb->SetVelocity(m_Vel);
    m_PrevVeclocity = rb->velocity();
}

void U_Ball::OnCollisionEnter(const Collision& collision) {
    U_Ball8* solver = Solver();
    if (!solver || Placing(solver) || T_BallPosition::ShowingCoreShot()) return;
    const BALL_Values& rec = solver->Rec();
    if (m_Vel.SqrMagnitude() <= rec.m_Epsilon) return;
    if (auto* sphere = GO()->GetComponent<SphereCollider>()) sphere->SetRadius(rec.m_Ball3DRadius());
    bool any = false;
    for (const ContactPoint& cp : collision.contacts) {
        GameObject* other = cp.otherCollider ? cp.otherCollider->gameObject() : collision.gameObject;
        if (!other->CompareTag("cushion") && !other->CompareTag("ball") && !other->CompareTag("Pocket"))
            continue;
        HIT hit(GO(), other, cp.normal, cp.point);
        solver->ProcReflect(hit);
        any = true;
    }
    if (!any) Log::Error(GO()->name() + " : " + collision.collider->gameObject()->name());
}

void U_Ball::LateUpdate() {
    Transform* t = TR();
    // 1. Shadow.
    if (m_Shadow) {
        const bool show = t->localPosition().y >= 0.2f;
        if (m_Shadow->activeSelf() != show) m_Shadow->SetActive(show);
    }
    // 2. Ball in hand: the placement moves the balls (with the ball-in-hand controls).
    if (Placing(Solver())) return;
    Rigidbody* rb = Body();
    if (!rb) return;

    // 3. Visible roll.
    const Vector3 v = rb->velocity();
    const float s = std::sqrt(v.x * v.x + v.z * v.z);
    const Vector3 d = s > 0.00001f ? Vector3{v.x, 0, v.z} / s : Vector3{};
    if (s >= 5 && std::fabs(m_Spin.m_SpinSidePower) >= 0.35f) {
        m_SpinAxisY = -2 * m_Spin.m_SpinSidePower;
    } else {
        const float f = std::min(0.5f * Time::deltaTime(), 1.0f);
        m_SpinAxisY -= m_SpinAxisY * f;
    }
    RollAxis = {d.z, m_SpinAxisY, -d.x};
    const float degrees = s * Time::deltaTime() * Record().m_BallRadius * dmath::kPi * m_SpinRotMag;
    if (m_Ball && degrees != 0 && RollAxis.SqrMagnitude() > 0) {
        // About world axes: the model's world rotation is the ball's (the body's) times its own.
        const Quaternion turn = Quaternion::AngleAxis(degrees, RollAxis);
        const Quaternion ball = rb->rotation();
        const Quaternion local = m_Ball->localRotation();
        const bool level = ball.x == 0 && ball.y == 0 && ball.z == 0 && ball.w == 1;
        m_Ball->SetLocalRotation(
            (level ? turn * local : Quaternion::Inverse(ball) * turn * ball * local).Normalized());
    }

    // The table's frame work waits for the shot's first physics step (BeginShot); while a stroke
    // the core played is shown, the core has done it in its own frames.
    if (U_Ball8* solver = Solver(); solver && solver->m_ShotStep == Time::fixedStepCount()) return;
    if (T_BallPosition::ShowingCoreShot()) return;
    // 4. Pockets (eight-ball).
    D_MapBox* box = D_MapBox::S();
    Vector3 p = t->position();
    if (box && T_BallPosition::IsBall8()) {
        const auto pockets = box->GetPocketPos();
        const float reach2 = box->m_PocketRadius * box->m_PocketRadius;
        const auto atPocket = [&] {
            for (const Vector3& pocket : pockets)
                if ((p - pocket).SqrMagnitude() <= reach2) return true;
            return false;
        };
        if (m_Proc) {
            if (atPocket()) {
                m_Proc = false;
                rb->WakeUp();
            }
        } else if (!U_Ball8::DroppedInPocket(p.y) && !atPocket()) {
            m_Proc = true;
        }
    }
    // 5. Table bounds.
    bool moved = false;
    if (box) {
        const Vector3 size = box->m_BoxSize;
        if (p.x > 0.6f * size.x) p.x = 0.5f * size.x, moved = true;
        if (p.x < -0.6f * size.x) p.x = -0.5f * size.x, moved = true;
        if (p.z > 0.6f * size.z) p.z = 0.5f * size.z, moved = true;
        if (p.z < -0.6f * size.z) p.z = -0.5f * size.z, moved = true;
        if (p.y > size.y) p.y = size.y, moved = true;
    }
    // 6. Pocketed?
    if (U_Ball8* solver = Solver()) solver->ProcInPocketBall(this, p.y);
    // 7. Put it back.
    if (moved && IsActive()) {
        t->SetPosition(p);
        rb->SetPosition(p);
    }
}
