#include "game/shot/U_BallRec.h"
#include "game/state/Existing.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/online/U_Photon.h"
#include "game/shot/U_CoreShot.h"
#include "game/shot/U_Cue.h"
#include "game/state/MatchLink.h"
#include "game/state/TableControls.h"
#include "game/state/TableView.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball8.h"

#include <cmath>

namespace {

T_BallPosition* Rack() {
    return Existing<T_BallPosition>();
}

bool Finite(eng::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Puts a ball's body and object at a point, without touching its motion.
void Place(U_Ball& ball, eng::Vector3 pos) {
    if (eng::Rigidbody* body = ball.RB()) body->SetPosition(pos);
    ball.transform()->SetPosition(pos);
}

} // namespace

void U_BallRec::PrepareBall(U_Ball& Ball) {
    Ball.m_LastHitObj.Reset();
    Ball.m_Proc = true;
    Ball.m_Spin.Reset();
    Ball.m_Spin.m_PrevHitPos = Ball.transform()->localPosition();
    Ball.m_HitInfo.clear();
    if (eng::Rigidbody* body = Ball.RB()) body->SetDrag(0);
}

// Each ball takes three keys, so ball 0 uses 2 to 4 and ball 1 uses 5 to 7. Keys are bytes: the
// 84th ball ends at 253, and one more would pass 255 and wrap onto key 0.
U_BallRec::Message U_BallRec::ToMessage(const INFO& Info) {
    Message m;
    m.Set(0, Info.m_Time);
    m.Set(1, static_cast<uint8_t>(Info.m_Balls.size()));
    for (size_t i = 0; i < Info.m_Balls.size(); ++i) {
        const BALL& b = Info.m_Balls[i];
        auto k = static_cast<uint8_t>(2 + 3 * i);
        m.Set(k, b.m_Idx);
        m.Set(static_cast<uint8_t>(k + 1), b.m_Pos);
        m.Set(static_cast<uint8_t>(k + 2), b.m_Vel);
    }
    return m;
}

// The first failure returns none, so a caller never gets a half-read keyframe. The reason is
// written only if error is given.
std::optional<U_BallRec::INFO> U_BallRec::FromMessage(const Message& Msg, int ballCount, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<INFO> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // A value of exactly one type: a byte sent is a byte received.
    auto get = [&]<class T>(uint8_t key, T*) -> const T* {
        const svc::Value* v = Msg.Find(key);
        return v ? v->As<T>() : nullptr;
    };
    const float* time = get(0, static_cast<float*>(nullptr));
    const uint8_t* count = get(1, static_cast<uint8_t*>(nullptr));
    if (!time) return fail("key 0 (time) is missing or not a float");
    if (!count) return fail("key 1 (ball count) is missing or not a byte");
    INFO info;
    info.m_Time = *time;
    if (!std::isfinite(info.m_Time)) return fail("the time is not a finite number");
    int n = *count;
    if (n > ballCount)
        return fail("it names " + std::to_string(n) + " balls on a table of " + std::to_string(ballCount));
    std::vector<bool> seen(static_cast<size_t>(ballCount), false);
    for (int i = 0; i < n; ++i) {
        auto k = static_cast<uint8_t>(2 + 3 * i);
        const uint8_t* idx = get(k, static_cast<uint8_t*>(nullptr));
        const eng::Vector3* pos = get(static_cast<uint8_t>(k + 1), static_cast<eng::Vector3*>(nullptr));
        const eng::Vector3* vel = get(static_cast<uint8_t>(k + 2), static_cast<eng::Vector3*>(nullptr));
        if (!idx || !pos || !vel)
            return fail("ball " + std::to_string(i) + " (keys " + std::to_string(k) + " to " +
                        std::to_string(k + 2) + ") is missing or of the wrong type");
        BALL b;
        b.m_Idx = *idx;
        b.m_Pos = *pos;
        b.m_Vel = *vel;
        // Has to come before seen is indexed, since that list has just ballCount entries.
        if (b.m_Idx >= ballCount)
            return fail("ball index " + std::to_string(b.m_Idx) + " is not on the table");
        if (seen[b.m_Idx]) return fail("ball index " + std::to_string(b.m_Idx) + " is listed twice");
        if (!Finite(b.m_Pos) || !Finite(b.m_Vel))
            return fail("ball " + std::to_string(i) + " has a non-finite value");
        seen[b.m_Idx] = true;
        info.m_Balls.push_back(b);
    }
    return info;
}

void U_BallRec::Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow, uint8_t FirstHitBallNumber,
                     eng::Vector3 FirstHitNormal, eng::Vector3 FirstHitPoint) {
    m_Info.clear();
    m_BallPos.clear();
    m_BallActive.clear();
    m_Angle = Angle;
    m_Spin = Spin;
    m_Power = Power;
    m_CutFollow = CutFollow;
    m_FirstHitBallNumber = FirstHitBallNumber;
    m_FirstHitNormal = FirstHitNormal;
    m_FirstHitPoint = FirstHitPoint;
    U_Ball8::S()->SetFirstHit(FirstHitBallNumber, FirstHitNormal, FirstHitPoint);
    if (T_BallPosition* rack = Rack())
        for (U_Ball* b : rack->m_Balls) {
            if (!b) continue;
            m_BallPos.push_back(b->transform()->position());
            m_BallActive.push_back(b->IsActive());
            PrepareBall(*b);
        }
    if (U_State* state = U_State::S()) state->m_BallRecReplay = false;
    m_ShotTime = eng::Time::time();
    m_ShotStep = eng::Time::fixedStepCount();
    Stop();
    TableView::Get().CueDummyUpdateAngleImmediate();
    U_Ball8::S()->ShotReady();
}

void U_BallRec::Add(bool FromBody) {
    U_State* state = U_State::S();
    if (state && state->m_BallRecReplay) return;
    const long long step = eng::Time::fixedStepCount();
    const float since = static_cast<float>(step - m_ShotStep) * eng::Time::fixedDeltaTime();
    if (!m_Info.empty() && since < m_AddInterval) return;
    T_BallPosition* rack = Rack();
    if (!rack) return;
    INFO info;
    info.m_Time = since;
    info.m_Balls.reserve(rack->m_Balls.size()); // one allocation per keyframe
    for (size_t i = 0; i < rack->m_Balls.size(); ++i) {
        U_Ball* b = rack->m_Balls[i];
        if (!b || !b->IsActive()) continue;
        BALL k;
        k.m_Idx = static_cast<uint8_t>(i);
        eng::Rigidbody* body = b->RB();
        k.m_Pos = body ? body->position() : b->transform()->position();
        k.m_Spin = b->m_Spin.Clone();
        k.m_Vel = FromBody && body ? body->velocity() : b->m_Vel;
        info.m_Balls.push_back(k);
    }
    m_ShotStep = step;
    Append(std::move(info));
}

void U_BallRec::Append(INFO Info) {
    m_Info.push_back(std::move(Info));
    m_ShotTime = eng::Time::time();
    if (const U_State* state = U_State::S(); state && state->m_NetworkGamePlaying)
        MatchLink::Get().Send_Collision(ToMessage(m_Info.back()));
}

bool U_BallRec::Add(const Message& Msg) {
    T_BallPosition* rack = Rack();
    // Without a rack the count is 0, so a keyframe naming any ball is refused.
    int count = rack ? static_cast<int>(rack->m_Balls.size()) : 0;
    std::string why;
    std::optional<INFO> info = FromMessage(Msg, count, &why);
    if (!info) {
        eng::Log::Warning("U_BallRec: keyframe refused: " + why);
        return false;
    }
    m_Info.push_back(std::move(*info));
    return true;
}

void U_BallRec::Replay(float Delay) {
    // Two replay loops would both advance m_Idx, so an earlier one is ended first.
    StopAllCoroutines();
    StartCoroutine(ProcReplay(Delay));
}

eng::Task U_BallRec::ProcReplay(float Delay) {
    co_await eng::WaitForSeconds(Delay);
    m_Idx = 0;
    if (T_BallPosition* rack = Rack())
        for (size_t i = 0; i < rack->m_Balls.size() && i < m_BallPos.size(); ++i) {
            U_Ball* b = rack->m_Balls[i];
            if (!b) continue;
            b->gameObject()->SetActive(m_BallActive[i]);
            b->Stop();
            Place(*b, m_BallPos[i]);
        }
    U_Ball8::S()->SetFirstHit(m_FirstHitBallNumber, m_FirstHitNormal, m_FirstHitPoint);
    U_Cue::S()->ShotReplay(m_Angle, m_Spin, m_Power);
    co_await ReplayKeyframes();
}

// The keyframe loop of both replays: each keyframe is applied at its time after the previous
// one; with none left the loop idles a frame at a time, for keyframes still on their way.
eng::Task U_BallRec::ReplayKeyframes() {
    U_State* state = U_State::S();
    // The moment the last keyframe was applied, at first the loop's start. It does not move while
    // the loop idles, so a keyframe that arrives late is still timed from the previous one: with
    // m_Time 0.5 and 0.2 already gone it waits 0.3, and with 0.7 gone it is applied at once.
    float noted = eng::Time::time();
    if (state) state->m_BallRecReplay = true;
    while ((state = U_State::S()) && state->m_BallRecReplay) {
        if (m_Idx < static_cast<int>(m_Info.size())) {
            float wait = m_Info[static_cast<size_t>(m_Idx)].m_Time - (eng::Time::time() - noted);
            if (wait > 0) co_await eng::WaitForSeconds(wait);
            // The state may have changed during the wait, so it is fetched and tested again before
            // the balls are touched.
            state = U_State::S();
            if (state && state->m_BallRecReplay) {
                noted = eng::Time::time();
                UpdateBalls();
            }
        } else {
            co_await eng::NextFrame{};
        }
    }
}

void U_BallRec::UpdateBalls() {
    if (m_Idx >= static_cast<int>(m_Info.size())) return;
    T_BallPosition* rack = Rack();
    if (!rack) return;
    const INFO& info = m_Info[static_cast<size_t>(m_Idx)];
    // The replay played by the simulation core took this very keyframe: nothing to snap.
    U_CoreShot* shot = Existing<U_CoreShot>();
    if (shot && shot->Agrees(static_cast<size_t>(m_Idx), info)) {
        m_Idx += 1;
        return;
    }
    // Otherwise the balls' own frames take the replay over from here.
    if (shot) shot->Abandon(static_cast<size_t>(m_Idx));
    std::vector<bool> inFrame(rack->m_Balls.size(), false);
    for (const BALL& k : info.m_Balls) {
        if (k.m_Idx >= rack->m_Balls.size()) continue;
        U_Ball* b = rack->m_Balls[k.m_Idx];
        if (!b) continue;
        inFrame[k.m_Idx] = true;
        Place(*b, k.m_Pos);
        b->SetVelocity(k.m_Vel);
        if (eng::Rigidbody* body = b->RB()) body->SetAngularVelocity({});
    }
    for (size_t i = 0; i < rack->m_Balls.size(); ++i) {
        U_Ball* b = rack->m_Balls[i];
        if (!b) continue;
        if (!inFrame[i]) {
            if (b->IsActive()) TableControls::Get().TrayCreateBall(b->m_BallNumber);
            b->gameObject()->SetActive(false);
        } else {
            b->gameObject()->SetActive(true);
        }
    }
    m_Idx += 1;
}

// Ending the coroutines is not enough: m_BallRecReplay would stay set and keep Add from recording.
void U_BallRec::Stop() {
    StopAllCoroutines();
    if (Existing<U_Ball8>()) U_Ball8::S()->m_BallRecAdd = false;
    if (U_State* state = U_State::S()) state->m_BallRecReplay = false;
}

void U_BallRec::Ball4_ThrowBalls() {
    m_Info.clear();
    m_BallPos.clear();
    m_BallVel.clear();
    if (T_BallPosition* rack = Rack())
        for (U_Ball* b : rack->m_Balls) {
            if (!b) continue;
            eng::Rigidbody* body = b->RB();
            m_BallPos.push_back(body ? body->position() : b->transform()->position());
            m_BallVel.push_back(body ? body->velocity() : b->m_Vel);
            PrepareBall(*b);
        }
    if (U_State* state = U_State::S()) state->m_BallRecReplay = false;
    m_ShotTime = eng::Time::time();
    m_ShotStep = eng::Time::fixedStepCount();
    Stop();
}

void U_BallRec::Ball4_Replay(float Delay) {
    if (U_State* state = U_State::S()) state->m_Ball4_Throw = U_State::BALL4_THROW::RESET;
    if (Existing<U_Ball8>()) U_Ball8::S()->m_BallRecAdd = false;
    StopAllCoroutines();
    StartCoroutine(Ball4_ProcReplay(Delay));
}

eng::Task U_BallRec::Ball4_ProcReplay(float Delay) {
    // The throw is no stroke of the core's: its keyframes are compared with none.
    if (U_CoreShot* shot = Existing<U_CoreShot>()) shot->Forget();
    co_await eng::WaitForSeconds(Delay);
    m_Idx = 0;
    if (T_BallPosition* rack = Rack())
        for (size_t i = 0; i < rack->m_Balls.size() && i < m_BallPos.size() && i < m_BallVel.size(); ++i) {
            U_Ball* b = rack->m_Balls[i];
            if (!b) continue;
            b->Stop();
            b->SetPosition(m_BallPos[i]);
            b->SetVelocity(m_BallVel[i]);
        }
    if (U_State* state = U_State::S()) state->m_Ball4_Throw = U_State::BALL4_THROW::THROW;
    co_await ReplayKeyframes();
    if (T_BallPosition* rack = Rack()) rack->Ball4_ThrowBalls(false, false);
}
