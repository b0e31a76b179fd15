#include "game/table/U_Ball8.h"

#include "engine/core/Time.h"
#include "engine/math/DMath.h"
#include "engine/math/Heading.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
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
    const BALL_Values& rec = Rec();
    Spin.Update(DeltaTime, rec);
    Vel = Vel - Vel * rec.m_VelFriction * DeltaTime;
    // The speed's root is taken only where it is used (a slow ball) or could decide a test.
    const float s2 = Vel.SqrMagnitude();
    if (s2 > 0 && dmath::SqrtAtMost(s2, rec.m_VelLast)) {
        const float s = std::sqrt(s2);
        Vel = Vel - Vel * rec.m_VelFrictionLast * ((rec.m_VelLast - s) / rec.m_VelLast) * DeltaTime;
    }
    // With no roll (or no cut roll) left these add nothing, so they are skipped.
    if (Spin.m_SpinRollPower != 0) {
        const Vector3 c = Vel + Spin.m_SpinRoll * Spin.m_SpinRollPower * DeltaTime;
        if (dmath::SqrtBelow(c.SqrMagnitude(), 50)) Vel = c;
    }
    if (Spin.m_CRoll != 0) Vel = Vel + Spin.m_CDir * Spin.m_CRoll * DeltaTime;
    if (Vel.SqrMagnitude() > rec.m_MaxShotPower * rec.m_MaxShotPower)
        Vel = Vel.Normalized() * rec.m_MaxShotPower;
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
        PlaySound("Cushion", self->m_Vel.Magnitude() / 12);
        self->AddHitInfo(self, 255);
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
        PlaySound("BallBall", self->m_Vel.Magnitude() / 12);
        self->AddHitInfo(other, other->m_BallNumber);
        self->m_Spin.m_PrevHitPos = self->TR()->localPosition();
        Emit({Event::Kind::BallBall, self->m_BallNumber, other->m_BallNumber, CP.m_Point, CP.m_Normal,
              CP.m_ThisVelocity.Magnitude(), CP.m_OtherVelocity.Magnitude(), self->m_Vel.Magnitude(),
              other->Body()->velocity().Magnitude()});
    }
    m_BallRecAdd = true;
}

void U_Ball8::CalculateReflect(U_Ball::HIT& CP, U_Ball::SPIN& Spin, Vector3& Vel, float /*DeltaTime*/) {
    const BALL_Values& rec = Rec();
    const float I0 = Vector3::Angle(Vel, CP.m_Normal);
    std::array<Vector3, 2> split;
    DS_Tools::GetTwoVectors(Vel, CP.m_Normal, split, Vel.Magnitude());
    if (CP.m_OtherBall)
        BallReflect(CP, Spin, Vel, split[0], split[1], rec);
    else
        CushionReflect(CP, Spin, Vel, split[0], split[1], I0, rec);
}

void U_Ball8::BallReflect(U_Ball::HIT& CP, U_Ball::SPIN& Spin, Vector3& Vel, Vector3 nT, Vector3 tT,
                          const BALL_Values& rec) {
    U_Ball* self = CP.m_ThisBall;
    U_Ball* O = CP.m_OtherBall;
    const Vector3 Vo = O->m_Vel;
    std::array<Vector3, 2> split;
    DS_Tools::GetTwoVectors(Vo, CP.m_Normal, split, Vo.Magnitude());
    const Vector3 nO = split[0], tO = split[1];
    const float cf = 0.68f * CutFollow() + 0.15f * rec.m_IA_CutFollow;
    const float rv = Spin.m_Idx > 0 ? rec.m_RollVel * 0.5f : rec.m_RollVel;

    Vector3 A = nO + tT; // the normal parts are exchanged
    if (Spin.m_SpinRollPower >= 0) {
        const Vector3 G = A * rec.m_RollVelRF + Vel * rv * cf;
        A = G.Normalized() * (G.Magnitude() + A.Magnitude() - (A * rec.m_RollVelRF).Magnitude());
    }
    Vector3 B = nT + tO;
    if (!T_BallPosition::IsBall8() && O->m_Spin.m_SpinRollPower >= 0) {
        const Vector3 G = B * (rec.m_RollVelRF * rec.m_RollVelRF) + Vo * rv * cf;
        B = G.Normalized() * (G.Magnitude() + B.Magnitude() - (B * rec.m_RollVelRF).Magnitude());
    }
    Spin.m_SpinSidePower -= O->m_Spin.m_SpinSidePower * rec.m_SpinTrans;
    O->m_Spin.m_SpinSidePower -= Spin.m_SpinSidePower * rec.m_SpinTrans;
    const float ratio = Vel.Magnitude() / rec.m_MaxShotPower;
    const float k = 1 + 0.2f * (ratio < 1 ? ratio : 1.0f);
    Vel = A * k;
    O->SetVelocity(B * k);
    self->m_LastHitObj = O->gameObject();
    O->m_LastHitObj = self->gameObject();
    Spin.m_PrevHitPos = self->TR()->localPosition();
    O->m_Spin.m_PrevHitPos = O->TR()->localPosition();
    Spin.m_Idx += 1;
}

void U_Ball8::CushionReflect(U_Ball::HIT& CP, U_Ball::SPIN& Spin, Vector3& Vel, Vector3 nT, Vector3 tT,
                             float I0, const BALL_Values& rec) {
    const Vector3 N = CP.m_Normal;
    const bool L = GetLeftRight(Vel, 0, N);
    const float sigma = Spin.m_SpinSidePower;
    int sense = 0;
    if ((sigma > 0 && L) || (sigma < 0 && !L))
        sense = -1;
    else if ((sigma > 0 && !L) || (sigma < 0 && L))
        sense = 1;
    const Vector3 v = Vel.Normalized();
    const Vector3 R = (tT - nT).Normalized();
    const float I = (I0 - 90) / 90;
    const float kA = I < 0.5f ? 2 * I * 0.01f : 2 * 0.9f * (I - 0.5f) + 0.01f;
    Spin.m_CRoll = 2 * I * rec.m_RollPowerC * tT.Magnitude();
    Spin.m_CDir = tT.Normalized();
    const Vector3 C = Vector3::Cross(N, Vector3::up()).Normalized();
    const bool opposing = sense == -1 && I != 1;
    const float m = std::min(2 * std::fabs(1 - I), 1.0f);
    const float b = 1 + m * (kA - 1);
    const Vector3 D =
        opposing ? C * (rec.m_SpinCushionAngle + m * (rec.m_SpinCushionAngle2 - rec.m_SpinCushionAngle)) *
                       sigma * b
                 : C * rec.m_SpinCushionAngle * sigma;
    const Vector3 W = (R + D + v * rec.m_RollAngle).Normalized();
    Spin.m_SpinRoll = v;
    float S = Vel.Magnitude();
    const float r = S > 0 ? tT.Magnitude() / S : 0.0f;
    const float absSigma = std::fabs(sigma);
    if (!opposing) {
        DS_Tools::ZeroFloat(Spin.m_SpinSidePower, rec.m_SpinCushionFriction);
        if (S < 25) S = S + (S / rec.m_MaxShotPower) * absSigma * rec.m_SpinVelocity;
        S = S - 0.5f * (1 - r) * S * rec.m_VelCushionFriction;
    } else {
        DS_Tools::ZeroFloat(
            Spin.m_SpinSidePower,
            b * (rec.m_SpinCushionFriction + m * (rec.m_SpinCushionFriction2 - rec.m_SpinCushionFriction)) *
                0.5f);
        if (S > 5)
            S = S - b * absSigma * (rec.m_SpinVelocity + m * (rec.m_SpinVelocity2 - rec.m_SpinVelocity));
        S = S - (1 - r) * S *
                    (rec.m_VelCushionFriction + m * (rec.m_VelCushionFriction2 - rec.m_VelCushionFriction));
    }
    if (CP.m_Other && CP.m_Other->CompareTag("Pocket")) S = S * 0.2f;
    Vel = W * S;
    Spin.m_PrevHitPos = CP.m_ThisBall->TR()->localPosition();
    Spin.m_Idx += 1;
}

bool U_Ball8::GetLeftRight(Vector3 Vel, float /*Thickness*/, Vector3 Normal) {
    const Vector3 v = Vel.Normalized();
    const float h1 = Heading(-v);
    const float h2 = Heading360(-Normal) - 90;
    const bool L = (h2 - h1 > 90) || (h2 - h1 < 0);
    if (Vector3::Angle(Normal, v) <= 90) return L;
    const float a = L ? h2 + 180 : h2;
    const Vector3 w{-dmath::SinDeg(a), 0, -dmath::CosDeg(a)};
    if (Vector3::Angle(v, w) > 90) return false;
    return L;
}

void U_Ball8::ProcInPocketBall(U_Ball* Ball, float Y) {
    if (!T_BallPosition::IsBall8() || !(Y < -0.5f) || !Ball->IsActive()) return;
    if (Ball->m_BallNumber == 16) TableControls::Get().HideCueForPocketedCueBall();
    m_InPocketBalls.push_back(Ball->m_BallNumber);
    m_InPocketBallsTotal.push_back(Ball->m_BallNumber);
    const Vector3 at = Ball->TR()->position();
    Ball->Stop();
    Ball->GO()->SetActive(false);
    TableControls::Get().TrayCreateBall(Ball->m_BallNumber);
    PlaySound("InPocket1", 1);
    Emit({Event::Kind::Pocketed, Ball->m_BallNumber, -1, at, {}, 0, 0, 0, 0});
}
