#include "game/scenes/ShotSimulator.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/hud/U_HUD.h"
#include "game/menus/DS_Localization.h"
#include "game/online/U_Photon.h"
#include "game/scenes/MapScenes.h"
#include "game/scenes/TableSession.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_Cue.h"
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

    const std::uint64_t steps0 = m_Physics.stepCount();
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
    // What the cue's result task does once the table is at rest.
    m_Rack->StopAllBalls();
    m_Rack->SleepAllBalls();
    U_State::S()->m_StrokeReady = true;
    result.events.reserve(m_Events.size());
    for (const Event& e : m_Events)
        result.events.push_back({e.time - t0, e.e});
    result.time = m_World.time().time - t0;
    result.steps = m_Physics.stepCount() - steps0;
    result.balls = State();
    return result;
}
