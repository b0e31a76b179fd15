#include "game/scenes/ShotSimulator.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/hud/U_HUD.h"
#include "game/menus/DS_Localization.h"
#include "game/online/U_Photon.h"
#include "game/scenes/MapScenes.h"
#include "game/scenes/TableSession.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_CoreShot.h"
#include "game/shot/U_Cue.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_MapLoader.h"
#include "game/table/U_MapSettings.h"
#include "game/util/U_SceneList.h"

#include <algorithm>

using namespace eng;

ShotSimulator::ShotSimulator(const Options& options) : m_Options(options) {
    m_World.MakeCurrent();
    RegisterMapScenes(m_World);
    GameObject* holder = m_World.CreateObject("Game");
    m_World.Build([&] {
        holder->AddComponent<TableSession>();
        holder->AddComponent<U_State>();
        holder->AddComponent<U_HUD>()->SetEnabled(false); // a holder of the stroke inputs: no practice start
        holder->AddComponent<U_Cue>();
        holder->AddComponent<U_BallRec>();
        holder->AddComponent<U_Ball8>();
        m_Shot = holder->AddComponentWith<U_CoreShot>([&](U_CoreShot& c) {
            c.m_FrameTime = m_Options.frameTime;
            c.m_MaxSeconds = m_Options.maxSeconds;
            c.m_RecordPaths = m_Options.recordPaths;
            c.m_ShowFrames = false;
        });
        m_Shot->SetEnabled(!m_Options.objectPath);
        holder->AddComponentWith<U_MapSettings>([](U_MapSettings& s) { s.LoadFromAssets(); });
        holder->AddComponentWith<U_SceneList>([](U_SceneList& l) { l.m_Scenes = MapSceneNames(); });
        holder->AddComponentWith<U_Photon>([&](U_Photon& p) { p.m_GameType.SetGameType(m_Options.type); });
    });
    // A headless table shows no text, so it does not follow the language either.
    if (DS_Localization::HasInstance()) DS_Localization::S()->SetEnabled(false);
    m_World.CreateObject("MapLoader")->AddComponentWith<U_MapLoader>([&](U_MapLoader& l) {
        l.m_Type = m_Options.type;
    });
    if (!T_BallPosition::HasInstance() || !D_MapBox::S()) return;
    m_Rack = T_BallPosition::S();
    m_Box = D_MapBox::S();
    if (m_Rack->m_Balls.empty()) {
        m_Rack = nullptr;
        return;
    }
    if (m_Options.fixedStep) {
        // A chosen step stays for every stroke (the stroke re-applies the table's step set).
        Time::SetFixedDeltaTime(*m_Options.fixedStep);
        m_Rack->m_PhysicsTest = true;
    }
    U_Ball8::S()->m_OnEvent = [this](const U_Ball8::Event& e) {
        m_Events.push_back({Time::State().time, e});
    };
    Rerack();
}

void ShotSimulator::Rerack() {
    Rerack(m_Options.seed);
}

void ShotSimulator::Rerack(std::uint32_t seed) {
    m_World.MakeCurrent();
    m_Rack->m_Random.Seed(seed);
    m_Box->m_Random.Seed(seed);
    m_Rack->StartBalls();
    Settle();
}

void ShotSimulator::Settle() {
    Run(0.5);
}

void ShotSimulator::Run(double seconds) {
    m_World.MakeCurrent();
    const double until = m_World.time().time + seconds;
    while (m_World.time().time < until)
        m_Headless.Frame(m_Options.frameTime);
}

U_Ball* ShotSimulator::CueBall() const {
    return m_Rack->GetWhiteBall();
}

U_Ball* ShotSimulator::Ball(int number) const {
    for (const Ref<U_Ball>& r : m_Rack->m_Balls)
        if (U_Ball* b = r.Get(); b && b->m_BallNumber == number) return b;
    return nullptr;
}

bool ShotSimulator::PlaceBalls(const std::vector<std::pair<int, Vector2>>& balls) {
    // Stopping and hiding a ball reach the table's singletons: they must be this world's.
    m_World.MakeCurrent();
    for (const auto& [number, at] : balls) {
        const bool known =
            std::any_of(m_Rack->m_Balls.begin(), m_Rack->m_Balls.end(),
                        [n = number](const Ref<U_Ball>& b) { return b && b->m_BallNumber == n; });
        if (!known) return false;
    }
    const float y = m_Box->m_Radius * 0.5f;
    for (const Ref<U_Ball>& r : m_Rack->m_Balls) {
        U_Ball* b = r.Get();
        auto it = std::find_if(balls.begin(), balls.end(),
                               [&](const auto& p) { return p.first == b->m_BallNumber; });
        b->GO()->SetActive(it != balls.end());
        if (it == balls.end()) continue;
        b->SetPosition({it->second.x, y, it->second.y});
        b->Stop();
        if (Rigidbody* rb = b->Body()) rb->SetDrag(0);
    }
    Settle();
    return true;
}

std::vector<ShotSimulator::BallState> ShotSimulator::State() const {
    std::vector<BallState> out;
    out.reserve(m_Rack->m_Balls.size());
    for (const Ref<U_Ball>& r : m_Rack->m_Balls)
        if (U_Ball* b = r.Get()) out.push_back({b->m_BallNumber, b->Body()->position(), b->IsActive()});
    return out;
}

ShotSimulator::Result ShotSimulator::Shoot(const Stroke& stroke) {
    m_World.MakeCurrent();
    Result result;
    m_Events.clear();
    m_Events.reserve(4096); // a shot's events, collected without allocating during its steps
    m_Paths.clear();
    U_Ball* cueBall = stroke.cueBall < 0 ? CueBall() : Ball(stroke.cueBall);
    if (!cueBall || !cueBall->IsActive() || !BALL::S()) {
        result.balls = State();
        result.stopped = true;
        return result;
    }
    // The cue's own stroke: the first contact as the aiming guide would predict it (cast before
    // the balls shrink for the shot), the stroke's set-up from the HUD values and the items, and
    // the cue's two stroke halves (the recorder's shot start included).
    U_HUD* hud = U_HUD::S();
    hud->m_CutFollow = stroke.cutFollow; // the solver reads it at ball contacts
    U_Cue* cue = U_Cue::S();
    cue->m_Target = cueBall;
    const U_BallHitPoint::Cast cast =
        U_BallHitPoint::CastFrom(cueBall->Body()->position(), stroke.angle, cueBall->GO()->name());
    const int hit = U_BallHitPoint::CastFirstContact(m_Physics, cast, m_Hits);
    const FirstContact first =
        U_BallHitPoint::ToFirstContact(hit >= 0 ? m_Hits[static_cast<size_t>(hit)] : RaycastHit{});
    cue->BeginStroke();
    const rules::StrokeParams params = rules::SetUpStroke(
        {.angle = stroke.angle, .aim = stroke.spin, .shotPower = stroke.power}, U_Cue::Items());
    cue->PlayStroke(params, stroke.cutFollow, first);

    // The cue's stroke went to the simulation core unless the objects play it (objectPath, a
    // stroke during a ball-in-hand placement).
    if (m_Shot->Showing())
        FinishCoreShot(result);
    else
        ShootThroughObjects(result);

    // What the cue's result task does once the table is at rest.
    m_Rack->StopAllBalls();
    m_Rack->SleepAllBalls();
    U_State::S()->m_StrokeReady = true;
    result.balls = State();
    return result;
}

void ShotSimulator::ShootThroughObjects(Result& result) {
    const std::uint64_t steps0 = m_Physics.stepCount();
    const std::uint64_t moving0 = m_Physics.movingBodySteps();
    const double t0 = m_World.time().time;
    const auto record = [&] {
        if (!m_Options.recordPaths) return;
        std::vector<Vector3> frame;
        for (const Ref<U_Ball>& r : m_Rack->m_Balls)
            frame.push_back(r->Body()->position());
        m_Paths.push_back(std::move(frame));
    };
    record();
    while (m_World.time().time - t0 < m_Options.maxSeconds) {
        m_Headless.Frame(m_Options.frameTime);
        record();
        if (m_Rack->IsBallStoped()) {
            result.stopped = true;
            break;
        }
    }
    result.events.reserve(m_Events.size());
    for (const Event& e : m_Events)
        result.events.push_back({e.time - t0, e.e});
    result.time = m_World.time().time - t0;
    result.steps = m_Physics.stepCount() - steps0;
    result.movingBallSteps = m_Physics.movingBodySteps() - moving0;
}

const SimTable& ShotSimulator::Table() {
    m_World.MakeCurrent();
    return m_Shot->Table();
}

SimState ShotSimulator::CoreState() {
    m_World.MakeCurrent();
    return m_Shot->CoreState();
}

size_t ShotSimulator::CoreMemoryBytes() const {
    return m_Shot->CoreMemoryBytes();
}

bool ShotSimulator::PrepareCore(const Stroke& s, SimState& state, SimStroke& stroke) {
    m_World.MakeCurrent();
    U_Ball* cueBall = s.cueBall < 0 ? CueBall() : Ball(s.cueBall);
    if (!cueBall || !cueBall->IsActive() || !BALL::S()) return false;
    const U_BallHitPoint::Cast cast =
        U_BallHitPoint::CastFrom(cueBall->Body()->position(), s.angle, cueBall->GO()->name());
    const int hit = U_BallHitPoint::CastFirstContact(m_Physics, cast, m_Hits);
    const FirstContact first =
        U_BallHitPoint::ToFirstContact(hit >= 0 ? m_Hits[static_cast<size_t>(hit)] : RaycastHit{});
    Table();
    state = m_Shot->CoreState();
    // What the cue's stroke sets: the recorder's fresh record and the solver's first contact.
    state.firstHit = true;
    state.firstHitBall = first.ballNumber;
    state.firstHitNormal = first.normal;
    state.firstHitPoint = first.point;
    state.recording = U_BallRec::HasInstance();
    state.keyframeCount = 0;
    state.keyframeStep = state.stepCount;
    stroke = m_Shot->CoreStroke(
        rules::SetUpStroke({.angle = s.angle, .aim = s.spin, .shotPower = s.power}, U_Cue::Items()),
        *cueBall);
    stroke.cutFollow = s.cutFollow;
    // The stroke picks the table's physics step unless a step was chosen.
    const U_State* st = U_State::S();
    if (!m_Rack->m_PhysicsTest && st && st->m_MyTurn) stroke.step = m_Rack->GetPhysicsFixedDeltaTime();
    return true;
}

void ShotSimulator::ApplyCore(const SimState& state, const SimOutcome& out, Result& result) {
    m_World.MakeCurrent();
    m_Shot->Show(state, out);
    FinishCoreShot(result);
}

void ShotSimulator::FinishCoreShot(Result& result) {
    // Back to the objects: every ball as the frames would have left it, and the frames' clock.
    m_Shot->Finish();
    const SimState& state = m_Shot->StartState();
    const SimOutcome& out = m_Shot->Outcome();
    m_World.AdvanceClock(out.frames, m_Options.frameTime);

    const double t0 = state.time;
    result.events.reserve(out.events.size());
    for (const SimEvent& e : out.events)
        result.events.push_back({e.time - t0, e.e});
    result.time = out.state.time - t0;
    result.steps = out.steps;
    result.movingBallSteps = out.movingBallSteps;
    result.stopped = out.stopped;
    result.balls = State();
    if (m_Options.recordPaths) m_Paths = out.paths;
}
