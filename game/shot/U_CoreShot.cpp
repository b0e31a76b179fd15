#include "game/shot/U_CoreShot.h"

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/shot/U_BallRec.h"
#include "game/state/Existing.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace eng;

T_BallPosition* U_CoreShot::Rack() const {
    return Existing<T_BallPosition>();
}

size_t U_CoreShot::IndexOf(int number) const {
    if (const T_BallPosition* rack = Rack())
        for (size_t i = 0; i < rack->m_Balls.size(); ++i)
            if (const U_Ball* b = rack->m_Balls[i].Get(); b && b->m_BallNumber == number) return i;
    return SIZE_MAX;
}

const SimTable& U_CoreShot::Table() {
    T_BallPosition* rack = Rack();
    PhysicsWorld* physics = PhysicsWorld::Of(GO()->world());
    assert(rack && physics && "the core's table is taken from a table with a rack and physics");
    if (!m_Table || m_TableRack.Get() != rack) {
        m_Table = SimTable::FromWorld(*physics);
        std::vector<PhysicsWorld::TableShape> shapes;
        physics->TableShapes(shapes);
        m_TableColliders.clear();
        for (const PhysicsWorld::TableShape& t : shapes)
            m_TableColliders.push_back(t.collider);
        m_TableRack = rack;
    }
    // What may change between strokes: the materials (the eight-ball rules change the bed's),
    // the record, the discipline's rules of a frame.
    for (size_t k = 0; k < m_Table->statics.size(); ++k) {
        SimTable::Static& st = m_Table->statics[k];
        const PhysicsMaterial* m = m_TableColliders[k]->sharedMaterial().get();
        st.hasMaterial = m != nullptr;
        if (m) st.material = *m;
    }
    const BALL* rec = BALL::S();
    m_Table->rec = rec ? static_cast<const BALL_Values&>(*rec) : BALL_Values{};
    m_Table->ball8 = T_BallPosition::IsBall8();
    const D_MapBox* box = D_MapBox::S();
    m_Table->hasBox = box != nullptr;
    if (box) {
        m_Table->boxSize = box->m_BoxSize;
        const auto pockets = box->GetPocketPos();
        m_Table->pockets.assign(pockets.begin(), pockets.end());
        m_Table->pocketRadius = box->m_PocketRadius;
    }
    const size_t idx = static_cast<size_t>(rack->m_PhysicsIndex);
    m_Table->minVelocityY = idx < rack->m_MinVelocityY.size() ? rack->m_MinVelocityY[idx] : 0.0f;
    m_Table->ballsTagged = true;
    for (const Ref<U_Ball>& r : rack->m_Balls)
        if (U_Ball* b = r.Get()) m_Table->ballsTagged = m_Table->ballsTagged && b->GO()->CompareTag("ball");
    return *m_Table;
}

SimState U_CoreShot::CoreState() {
    T_BallPosition* rack = Rack();
    PhysicsWorld* physics = PhysicsWorld::Of(GO()->world());
    assert(rack && physics);
    SimState s;
    const size_t n = rack->m_Balls.size();
    s.balls.resize(n);
    std::vector<std::pair<int, int>> slots;
    for (size_t i = 0; i < n; ++i) {
        U_Ball* u = rack->m_Balls[i].Get();
        SimBall& b = s.balls[i];
        if (!u) continue;
        Rigidbody* rb = u->Body();
        const auto* sphere = u->GO()->GetComponent<SphereCollider>();
        b.number = u->m_BallNumber;
        b.active = u->IsActive() && physics->BodySlot(*rb) >= 0 && sphere && sphere->enabled();
        b.id = sphere ? physics->ColliderId(*sphere) : 0;
        const PhysicsWorld::BodyState bs = physics->GetBodyState(*rb);
        b.position = bs.position;
        b.rotation = bs.rotation;
        b.velocity = bs.velocity;
        b.angularVelocity = bs.angularVelocity;
        b.lowEnergyTime = bs.lowEnergyTime;
        b.sleeping = bs.sleeping;
        b.moved = bs.moved;
        b.radius = sphere ? sphere->radius() : 0;
        b.mass = rb->mass();
        b.drag = rb->drag();
        b.angularDrag = rb->angularDrag();
        b.maxAngularVelocity = rb->maxAngularVelocity();
        b.sleepThreshold = rb->sleepThreshold();
        b.useGravity = rb->useGravity();
        if (sphere && sphere->sharedMaterial()) {
            b.hasMaterial = true;
            b.material = *sphere->sharedMaterial();
        }
        b.vel = u->m_Vel;
        b.prevVelocity = u->m_PrevVeclocity;
        b.spin = u->m_Spin;
        b.proc = u->m_Proc;
        b.hitInfo = u->m_HitInfo;
        if (b.active) slots.emplace_back(physics->BodySlot(*rb), static_cast<int>(i));
    }
    std::sort(slots.begin(), slots.end());
    for (const auto& [slot, i] : slots)
        s.bodyOrder.push_back(i);
    physics->ContactKeys(s.contacts);
    const U_Ball8* b8 = U_Ball8::S();
    s.firstHit = b8->m_FirstHit;
    s.firstHitBall = b8->m_FirstHitBallNumber;
    s.firstHitNormal = b8->m_FirstHitNormal;
    s.firstHitPoint = b8->m_FirstHitPoint;
    const TimeState& clock = GO()->world().time();
    s.time = clock.time;
    s.stepCount = clock.fixedStepCount;
    s.contactSolved = b8->m_BallRecAdd;
    const U_State* st = U_State::S();
    s.recording = U_BallRec::HasInstance() && !(st && st->m_BallRecReplay);
    if (U_BallRec::HasInstance()) {
        const U_BallRec* rec = U_BallRec::S();
        s.keyframeCount = static_cast<int>(rec->m_Info.size());
        s.keyframeStep = rec->m_ShotStep;
        s.keyframeInterval = rec->m_AddInterval;
    }
    return s;
}

SimStroke U_CoreShot::CoreStroke(const rules::StrokeParams& params, const U_Ball& cueBall) {
    SimStroke stroke;
    if (T_BallPosition* rack = Rack())
        for (size_t i = 0; i < rack->m_Balls.size(); ++i)
            if (rack->m_Balls[i].Get() == &cueBall) stroke.cueBall = static_cast<int>(i);
    stroke.params = params;
    const U_State* st = U_State::S();
    stroke.recordHits = !st || (st->m_MyTurn && st->m_Ball4_Throw == U_State::BALL4_THROW::NONE);
    stroke.step = GO()->world().time().fixedDeltaTime;
    // Frames of game time: neither the screen's frame rate nor a slowed clock changes the stroke.
    stroke.frameDelta = m_FrameTime > 0 ? m_FrameTime : 1.0f / 60;
    stroke.maxSeconds = m_MaxSeconds;
    stroke.recordPaths = m_RecordPaths;
    return stroke;
}

bool U_CoreShot::Play(const rules::StrokeParams& params, U_Ball& cueBall, bool replay) {
    m_ReplayKept = false;
    if (!isActiveAndEnabled() || !BALL::S() || !cueBall.IsActive()) return false;
    const U_State* st = U_State::S();
    U_Ball8* b8 = Existing<U_Ball8>();
    if (!b8 || (st && st->m_BallMove) || b8->m_BallMove_Ball8) return false;
    if (!Rack() || !PhysicsWorld::Of(GO()->world())) return false;
    const SimTable& table = Table();
    m_Start = CoreState();
    SimStroke stroke = CoreStroke(params, cueBall);
    // A replay's contacts are answered with the recorder's cut/follow (U_Ball8::CutFollow once
    // the replay runs); the keyframes are taken only to be compared with the striker's.
    stroke.cutFollow = replay ? TableControls::Get().RecordedCutFollow() : U_Ball8::CutFollow();
    stroke.recordFrames = m_ShowFrames;
    if (replay) m_Start.recording = true;
    m_Core.Simulate(m_Start, table, stroke, m_Outcome);
    Begin();
    m_Replay = m_ReplayKept = replay;
    return true;
}

bool U_CoreShot::Agrees(size_t k, const U_BallRec::INFO& keyframe) const {
    if (!m_ReplayKept || k >= m_Outcome.keyframes.size()) return false;
    const std::vector<SimKeyframe::Ball>& mine = m_Outcome.keyframes[k].balls;
    if (mine.size() != keyframe.m_Balls.size()) return false;
    const auto same = [](Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (size_t i = 0; i < mine.size(); ++i) {
        const U_BallRec::BALL& theirs = keyframe.m_Balls[i];
        if (mine[i].index != theirs.m_Idx || !same(mine[i].position, theirs.m_Pos) ||
            !same(mine[i].velocity, theirs.m_Vel))
            return false;
    }
    return true;
}

void U_CoreShot::Abandon(size_t k) {
    m_ReplayKept = false;
    if (!m_Showing) return;
    // The snap puts every ball on the table where the striker had it, with its velocity; the
    // spin records, which no keyframe carries, are the core's at that keyframe.
    T_BallPosition* rack = Rack();
    if (k < m_Outcome.keyframes.size() && rack)
        for (const SimKeyframe::Ball& b : m_Outcome.keyframes[k].balls)
            if (U_Ball* u = rack->m_Balls[static_cast<size_t>(b.index)].Get()) u->m_Spin = b.spin;
    Stop();
}

void U_CoreShot::Show(const SimState& start, const SimOutcome& outcome) {
    m_Start = start;
    m_Outcome = outcome;
    Begin();
}

void U_CoreShot::Begin() {
    T_BallPosition* rack = Rack();
    assert(rack && m_Outcome.state.balls.size() == rack->m_Balls.size());
    const size_t n = rack->m_Balls.size();
    m_Showing = true;
    m_Replay = m_ReplayKept = false;
    m_Time0 = m_Start.time;
    m_Frame = 0;
    m_Event = 0;
    m_Keyframe = 0;
    m_KeyframeDue = m_Time0 + (m_Outcome.keyframes.empty() ? 0.0 : m_Outcome.keyframes[0].time);
    m_Dropped.assign(n, false);
    m_OnTable.assign(n, false);
    m_Shown.assign(n, {});
    for (size_t i = 0; i < n; ++i)
        if (U_Ball* u = rack->m_Balls[i].Get()) {
            m_OnTable[i] = u->IsActive();
            m_Shown[i] = u->Body()->position();
        }
    rack->m_CoreShotShowing = true;
    // The balls hold still in the physics world from now on: they are where the frames put them,
    // or, with no frames to show, where they are until the write-back.
    if (!m_Outcome.frameTimes.empty()) {
        ShowFrame(0);
        return;
    }
    PhysicsWorld* physics = PhysicsWorld::Of(GO()->world());
    for (size_t i = 0; i < n; ++i)
        if (U_Ball* u = rack->m_Balls[i].Get(); u && m_OnTable[i]) {
            PhysicsWorld::BodyState bs = physics->GetBodyState(*u->Body());
            bs.sleeping = true;
            physics->SetBodyState(*u->Body(), bs);
        }
}

bool U_CoreShot::TakenOver() const {
    const T_BallPosition* rack = Rack();
    if (!rack || !rack->m_CoreShotShowing || rack->m_Balls.size() != m_OnTable.size()) return true;
    for (size_t i = 0; i < m_OnTable.size(); ++i) {
        U_Ball* u = rack->m_Balls[i].Get();
        if (!u || u->IsActive() != m_OnTable[i]) return true;
        if (m_OnTable[i] && u->Body()->position() != m_Shown[i]) return true;
    }
    return false;
}

void U_CoreShot::Update() {
    if (!m_Showing) return;
    if (TakenOver()) {
        Release();
        return;
    }
    const double now = GO()->world().time().time;
    const std::vector<double>& times = m_Outcome.frameTimes;
    // A frame is due once the game time has reached it (a slower screen shows every other one).
    constexpr double kSlack = 1e-6;
    size_t due = m_Frame;
    while (due + 1 < times.size() && times[due + 1] <= now + kSlack)
        ++due;
    if (due + 1 >= times.size()) {
        Finish();
        return;
    }
    if (due == m_Frame) return;
    HappenUntil(times[due]);
    if (!m_Showing) return; // an announcement took the table over
    ShowFrame(due);
    m_Frame = due;
}

void U_CoreShot::ShowFrame(size_t frame) {
    T_BallPosition* rack = Rack();
    PhysicsWorld* physics = PhysicsWorld::Of(GO()->world());
    const size_t n = m_OnTable.size();
    for (size_t i = 0; i < n; ++i) {
        const SimPose& pose = m_Outcome.poses[frame * n + i];
        U_Ball* u = rack->m_Balls[i].Get();
        if (!pose.active || m_Dropped[i] || !m_OnTable[i] || !u) continue;
        Rigidbody* rb = u->Body();
        PhysicsWorld::BodyState bs = physics->GetBodyState(*rb);
        bs.position = pose.position;
        bs.rotation = pose.rotation;
        bs.velocity = pose.velocity; // the visible roll turns the model by it
        bs.angularVelocity = {};
        bs.lowEnergyTime = 0;
        bs.sleeping = true;
        physics->SetBodyState(*rb, bs);
        u->m_Spin.m_SpinSidePower = pose.sidePower;
        m_Shown[i] = pose.position;
    }
}

void U_CoreShot::HappenUntil(double until) {
    const std::vector<SimEvent>& events = m_Outcome.events;
    const std::vector<SimKeyframe>& keys = m_Outcome.keyframes;
    for (;;) {
        const bool event = m_Event < events.size() && events[m_Event].time <= until;
        const bool key = m_Keyframe < keys.size() && m_KeyframeDue <= until;
        // A keyframe is taken in the model step after the contact that asked for it.
        if (event && (!key || events[m_Event].time <= m_KeyframeDue)) {
            Happen(events[m_Event++]);
            if (!m_Showing) return;
        } else if (key) {
            const SimKeyframe& k = keys[m_Keyframe++];
            if (!m_Replay && U_BallRec::HasInstance()) {
                U_BallRec::INFO info;
                info.m_Time = k.time;
                info.m_Balls.reserve(k.balls.size());
                for (const SimKeyframe::Ball& b : k.balls)
                    info.m_Balls.push_back(
                        {static_cast<std::uint8_t>(b.index), b.position, b.spin, b.velocity});
                U_BallRec::S()->Append(std::move(info));
            }
            if (m_Keyframe < keys.size()) m_KeyframeDue += keys[m_Keyframe].time;
        } else {
            return;
        }
    }
}

void U_CoreShot::Happen(const SimEvent& e) {
    const size_t i = IndexOf(e.e.ball);
    U_Ball* self = i < m_OnTable.size() ? Rack()->m_Balls[i].Get() : nullptr;
    if (!self) return;
    U_Ball8* b8 = U_Ball8::S();
    if (e.e.kind == U_Ball8::Event::Kind::Pocketed) {
        // As the ball's frame work leaves it: its last state, then off the table.
        WriteBall(i);
        b8->TakeOffTable(*self);
        m_Dropped[i] = true;
        m_OnTable[i] = false;
        return;
    }
    // As the contact solver answers the contact.
    const size_t j = IndexOf(e.e.other);
    U_Ball* other = j < m_OnTable.size() ? Rack()->m_Balls[j].Get() : nullptr;
    if (e.e.kind == U_Ball8::Event::Kind::BallBall && !other) return;
    b8->ContactAnswered(*self, other, e.e.speedAfter);
    if (!Rack()->m_CoreShotShowing) Stop();
}

void U_CoreShot::WriteBall(size_t i) {
    T_BallPosition* rack = Rack();
    PhysicsWorld* physics = PhysicsWorld::Of(GO()->world());
    U_Ball* u = rack->m_Balls[i].Get();
    if (!u) return;
    const SimBall& b = m_Outcome.state.balls[i];
    if (m_Start.balls[i].active)
        physics->SetBodyState(*u->Body(), {b.position, b.rotation, b.velocity, b.angularVelocity,
                                           b.lowEnergyTime, b.sleeping, b.moved});
    u->m_Vel = b.vel;
    u->m_PrevVeclocity = b.prevVelocity;
    u->m_Spin = b.spin;
    u->m_Proc = b.proc;
    u->m_HitInfo = b.hitInfo;
    GameObject* last = nullptr;
    if (b.lastHit >= 0) last = rack->m_Balls[static_cast<size_t>(b.lastHit)]->GO();
    if (b.lastHit <= -2) last = m_TableColliders[static_cast<size_t>(-2 - b.lastHit)]->gameObject();
    if (last)
        u->m_LastHitObj = last;
    else
        u->m_LastHitObj.Reset();
    if (Rigidbody* rb = u->Body()) rb->SetDrag(b.drag);
    if (auto* sphere = u->GO()->GetComponent<SphereCollider>(); sphere && sphere->radius() != b.radius)
        sphere->SetRadius(b.radius);
}

void U_CoreShot::Finish() {
    if (!m_Showing) return;
    if (TakenOver()) {
        Release();
        return;
    }
    HappenUntil(std::numeric_limits<double>::infinity());
    if (m_Showing) WriteBack();
}

void U_CoreShot::WriteBack() {
    for (size_t i = 0; i < m_OnTable.size(); ++i)
        if (!m_Dropped[i]) WriteBall(i);
    U_Ball8* b8 = U_Ball8::S();
    b8->m_FirstHit = m_Outcome.state.firstHit;
    b8->m_BallRecAdd = m_Outcome.state.contactSolved;
    if (!m_Replay && U_BallRec::HasInstance() && !m_Outcome.keyframes.empty())
        U_BallRec::S()->m_ShotStep = m_Outcome.state.keyframeStep;
    PhysicsWorld::Of(GO()->world())->ReplaceContacts(m_Outcome.state.contacts);
    Stop();
}

void U_CoreShot::Release() {
    m_ReplayKept = false;
    // The balls still where the showing put them stop there, as the end of a turn stops them:
    // nothing of the stroke shown (a velocity, a spin record from the stroke) moves them on.
    if (T_BallPosition* rack = Rack(); rack && rack->m_Balls.size() == m_OnTable.size())
        for (size_t i = 0; i < m_OnTable.size(); ++i)
            if (U_Ball* u = rack->m_Balls[i].Get();
                u && m_OnTable[i] && u->IsActive() && u->Body()->position() == m_Shown[i]) {
                u->Stop();
                u->Body()->Sleep();
            }
    Stop();
}

void U_CoreShot::Stop() {
    m_Showing = false;
    if (T_BallPosition* rack = Rack()) rack->m_CoreShotShowing = false;
}

void U_CoreShot::OnDisable() {
    // Turned off while a stroke is shown: the table goes straight to the stroke's end.
    if (!m_Showing) return;
    if (PhysicsWorld::Of(GO()->world()))
        Finish();
    else
        Stop();
}
