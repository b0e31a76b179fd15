#include "game/table/U_Ball8.h"

#include "engine/core/Time.h"
#include "engine/math/DMath.h"
#include "engine/math/Heading.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/SimCore.h"
#include "game/table/T_BallPosition.h"
#include "game/util/DS_Sound.h"
#include "game/util/DS_Tools.h"

#include <array>
#include <cmath>

using namespace eng;

namespace {

// Through the sound manager when the scene has one (a headless table has none).
void PlaySound(const char* name, float volume) {
    if (DS_Sound::HasInstance()) DS_Sound::S()->PlaySFX(name, volume);
}

} // namespace

// The cached references hold while both physics time and frame count stand still. An empty one is
// looked up again on the next call, so a late arrival is found.
void U_Ball8::Lookup() {
    const TimeState& t = gameObject()->world().time();
    if (t.fixedTime == m_LookupTime && t.frameCount == m_LookupFrame && m_Rec && m_State) return;
    m_LookupTime = t.fixedTime;
    m_LookupFrame = t.frameCount;
    m_Rec = BALL::S();
    m_State = U_State::S();
}

const BALL_Values& U_Ball8::Rec() {
    static const BALL_Values defaults;
    Lookup();
    const BALL* b = m_Rec.Get();
    return b ? static_cast<const BALL_Values&>(*b) : defaults;
}

U_State* U_Ball8::State() {
    Lookup();
    return m_State.Get();
}

float U_Ball8::CutFollow() {
    const U_State* st = U_State::S();
    const TableControls& controls = TableControls::Get();
    return st && st->m_BallRecReplay ? controls.RecordedCutFollow() : controls.CutFollow();
}

void U_Ball8::SetFirstHit(std::uint8_t BallNumber, Vector3 HitNormal, Vector3 HitPoint) {
    m_FirstHitBallNumber = BallNumber;
    m_FirstHitNormal = HitNormal;
    m_FirstHitPoint = HitPoint;
    m_FirstHit = true;
}

void U_Ball8::ProcPhysicsStep(U_Ball::SPIN& Spin, Vector3& Vel, float DeltaTime) {
    ballmodel::Step(Spin, Vel, DeltaTime, Rec());
    if (m_BallRecAdd) {
        m_BallRecAdd = false;
        TableControls::Get().RecordKeyframe();
    }
}

void U_Ball8::ProcReflect(U_Ball::HIT& CP) {
    if (m_FirstHit) {
        m_FirstHit = false;
        CP.m_Normal = m_FirstHitNormal;
        CP.m_Point = m_FirstHitPoint;
    }
    if (Vector3::Angle(CP.m_ThisVelocity, CP.m_Normal) <= 90) return;
    U_Ball* self = CP.m_ThisBall;
    if (!self) return;
    self->m_LastHitObj = CP.m_Other;
    const BALL_Values& rec = Rec();
    const float dt = gameObject()->world().time().fixedDeltaTime;
    U_Ball* other = CP.m_OtherBall;
    if (!other) {
        CalculateReflect(CP, self->m_Spin, self->m_Vel, dt);
        self->SetVelocity(self->m_Vel);
        ContactAnswered(*self, nullptr, self->m_Vel.Magnitude());
        Emit({CP.m_Other->CompareTag("Pocket") ? Event::Kind::Pocket : Event::Kind::Cushion,
              self->m_BallNumber, -1, CP.m_Point, CP.m_Normal, CP.m_ThisVelocity.Magnitude(), 0,
              self->m_Vel.Magnitude(), 0});
    } else {
        const bool bypass = CP.m_ThisVelocity.Magnitude() < rec.SkipPhysicsPower &&
                            CP.m_OtherVelocity.Magnitude() < rec.SkipPhysicsPower &&
                            self->GetHitLength() < rec.SkipPhysicsDistance;
        const bool stay = other->IsCollisionStay(self->TR());
        if (!bypass && !stay) {
            CalculateReflect(CP, self->m_Spin, self->m_Vel, dt);
            self->SetVelocity(self->m_Vel);
        } else if (stay && T_BallPosition::IsBall8()) {
            self->SetVelocity(self->Body()->velocity());
        } else {
            self->SetVelocity(self->Body()->velocity() * rec.m_BBFriction);
            other->SetVelocity(other->Body()->velocity() * rec.m_BBFriction);
        }
        ContactAnswered(*self, other, self->m_Vel.Magnitude());
        self->m_Spin.m_PrevHitPos = self->TR()->localPosition();
        Emit({Event::Kind::BallBall, self->m_BallNumber, other->m_BallNumber, CP.m_Point, CP.m_Normal,
              CP.m_ThisVelocity.Magnitude(), CP.m_OtherVelocity.Magnitude(), self->m_Vel.Magnitude(),
              other->Body()->velocity().Magnitude()});
    }
    m_BallRecAdd = true;
}

void U_Ball8::CalculateReflect(U_Ball::HIT& CP, U_Ball::SPIN& Spin, Vector3& Vel, float /*DeltaTime*/) {
    const BALL_Values& rec = Rec();
    U_Ball* self = CP.m_ThisBall;
    if (U_Ball* O = CP.m_OtherBall) {
        Vector3 out;
        ballmodel::Ball(Spin, Vel, self->TR()->localPosition(), O->m_Spin, O->m_Vel, O->TR()->localPosition(),
                        CP.m_Normal, CutFollow(), T_BallPosition::IsBall8(), rec, out);
        O->SetVelocity(out);
        self->m_LastHitObj = O->gameObject();
        O->m_LastHitObj = self->gameObject();
    } else {
        ballmodel::Cushion(Spin, Vel, CP.m_Normal, CP.m_Other && CP.m_Other->CompareTag("Pocket"),
                           self->TR()->localPosition(), rec);
    }
}

bool U_Ball8::GetLeftRight(Vector3 Vel, float /*Thickness*/, Vector3 Normal) {
    const Vector3 v = Vel.Normalized();
    const float h1 = Heading(-v);
    const float h2 = Heading360(-Normal) - 90;
    // True when the heading difference lies outside 0 to 90 degrees: 30 gives false, 120 and -10
    // give true.
    const bool L = (h2 - h1 > 90) || (h2 - h1 < 0);
    if (Vector3::Angle(Normal, v) <= 90) return L;
    const float a = L ? h2 + 180 : h2;
    const Vector3 w{-dmath::SinDeg(a), 0, -dmath::CosDeg(a)};
    if (Vector3::Angle(v, w) > 90) return false;
    return L;
}

void U_Ball8::ContactAnswered(U_Ball& Ball, U_Ball* Other, float SpeedAfter) {
    PlaySound(Other ? "BallBall" : "Cushion", SpeedAfter / 12);
    if (Other)
        Ball.AddHitInfo(Other, Other->m_BallNumber);
    else
        Ball.AddHitInfo(&Ball, 255);
}

void U_Ball8::ProcInPocketBall(U_Ball* Ball, float Y) {
    if (!T_BallPosition::IsBall8() || !DroppedInPocket(Y) || !Ball->IsActive()) return;
    const Vector3 at = Ball->TR()->position();
    TakeOffTable(*Ball);
    Emit({Event::Kind::Pocketed, Ball->m_BallNumber, -1, at, {}, 0, 0, 0, 0});
}

void U_Ball8::TakeOffTable(U_Ball& Ball) {
    if (Ball.m_BallNumber == 16) TableControls::Get().HideCueForPocketedCueBall();
    m_InPocketBalls.push_back(Ball.m_BallNumber);
    m_InPocketBallsTotal.push_back(Ball.m_BallNumber);
    Ball.Stop();
    Ball.GO()->SetActive(false);
    TableControls::Get().TrayCreateBall(Ball.m_BallNumber);
    PlaySound("InPocket1", 1);
}
