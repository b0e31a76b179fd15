#include "game/bot/OnlineBot.h"

#include "engine/core/Time.h"
#include "engine/math/Heading.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_UI_Aim.h"
#include "game/online/GPhotonManager.h"
#include "game/online/MyEventCode.h"
#include "game/online/US_Settings.h"
#include "game/online/U_Photon.h"
#include "game/scenes/GameScenes.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace bot {
namespace {

constexpr double kSignInSeconds = 15;  // wall seconds for the sign-in and the lobby's records
constexpr double kSearchSeconds = 120; // wall seconds for the search and the start

} // namespace

// The trial table lives and plays on a thread of its own: a World's singletons are registered
// per thread, and the holder's (GPhotonManager, U_Photon, U_State) are not found again on a
// thread where another World has been current. Run() hands it one job and waits for it.
class OnlineBot::TrialThread {
public:
    explicit TrialThread(Discipline discipline)
        : m_Thread([this, discipline] {
              TrialTable table(discipline);
              std::unique_lock lock(m_Mutex);
              for (;;) {
                  m_Wake.wait(lock, [&] { return m_Quit || m_Job; });
                  if (m_Quit) return;
                  std::function<void(TrialTable&)> job = std::move(m_Job);
                  m_Job = nullptr;
                  lock.unlock();
                  job(table);
                  lock.lock();
                  m_Finished = true;
                  m_Wake.notify_all();
              }
          }) {}
    ~TrialThread() {
        {
            std::lock_guard lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    void Run(std::function<void(TrialTable&)> job) {
        std::unique_lock lock(m_Mutex);
        m_Job = std::move(job);
        m_Finished = false;
        m_Wake.notify_all();
        m_Wake.wait(lock, [&] { return m_Finished; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::function<void(TrialTable&)> m_Job;
    bool m_Finished = false, m_Quit = false;
    std::thread m_Thread; // last: it starts once the rest is made
};

OnlineBot::OnlineBot(Options options) : m_O(std::move(options)), m_Random(m_O.seed) {
    PracticeDriver::Options d;
    m_Driver = std::make_unique<PracticeDriver>(d);
    if (m_O.trials > 1) m_Trial = std::make_unique<TrialThread>(m_O.discipline);
}

OnlineBot::~OnlineBot() {
    if (m_Driver) {
        m_Driver->MakeCurrent();
        if (GPhotonManager* m = GPhotonManager::S()) m->Disconnect(true, true, false);
    }
}

void OnlineBot::Say(const std::string& line) const {
    if (m_O.print) m_O.print(line);
}

void OnlineBot::Fail(const std::string& why) {
    if (m_Phase == Phase::Failed || m_Phase == Phase::Done) return;
    m_Error = why;
    m_Phase = Phase::Failed;
    Say(m_O.userId + ": " + why);
}

void OnlineBot::Start() {
    m_Driver->MakeCurrent();
    eng::World& world = m_Driver->world();
    CreateStateHolder(world);
    m_Driver->Frames(2);
    U_Photon* photon = U_Photon::S();
    GPhotonManager* manager = GPhotonManager::S();
    if (!photon || !manager || !U_State::S()) return Fail("the game state's holder is incomplete");
    manager->AddEventCall(
        [this](std::uint8_t code, const svc::Value& content, int) { OnEvent(code, content); });
    photon->m_MasterServerAddress = m_O.server;
    m_Started = m_PhaseSince = Clock::now();
    m_GameStart = world.time().time;
    if (!photon->Login(m_O.userId, m_O.userId)) return Fail("U_Photon refused to sign in");
    m_Phase = Phase::SigningIn;
}

void OnlineBot::OnEvent(std::uint8_t code, const svc::Value& content) {
    const std::string* text = content.As<std::string>();
    if (!text) return;
    switch (static_cast<MyEventCode>(code)) {
    case MyEventCode::MATCH_START:
        if (auto s = J_MatchStart::FromJSON(*text); s && !s->m_Info.empty()) {
            m_Striker = s->m_Info[0].ID;
            if (m_O.printTurns && s->m_Info.size() > 1)
                Say(std::string(DisciplineName(m_O.discipline)) + " " + MatchKindName(m_O.kind) +
                    " match: " + s->m_Info[0].ID + " breaks against " + s->m_Info[1].ID);
        }
        break;
    case MyEventCode::TURN_NEXT:
        if (auto n = J_TurnNext::FromJSON(*text)) {
            if (m_O.printTurns) {
                std::ostringstream line;
                line << "turn " << m_TurnCount << ": " << m_Striker << " "
                     << CushionName(static_cast<CUSHION>(n->m_ResultCushion)) << " |";
                for (size_t i = 0; i < n->m_Info.size(); ++i)
                    line << (i ? "," : "") << " " << n->m_Info[i].ID << " " << n->m_Info[i].Points << "/"
                         << n->m_Info[i].WinPoint;
                Say(line.str());
            }
            m_TurnCount = n->TurnCount;
            m_Striker = n->ID;
            m_Nexts.push_back(*n);
        }
        break;
    case MyEventCode::MATCH_RESULT:
        if (auto r = J_MatchResult::FromJSON(*text)) {
            m_Result = *r;
            m_Shown.clear();
            if (U_HUD* hud = U_HUD::S())
                for (const auto& e : r->m_Info) {
                    U_HUD::INFO* top = hud->GetTop(e.ID);
                    if (!top) top = hud->GetTop_Ball8(e.ID);
                    if (top) m_Shown[e.ID] = top->m_PointsValue;
                }
            std::string winner = "nobody";
            std::ostringstream score;
            for (size_t i = 0; i < r->m_Info.size(); ++i) {
                if (r->m_Info[i].MatchRank == 0) winner = r->m_Info[i].ID;
                score << (i ? " : " : "") << r->m_Info[i].ID << " " << r->m_Info[i].Points;
            }
            if (m_O.printTurns)
                Say("match " + std::string(DisciplineName(m_O.discipline)) + ": winner " + winner + ", " +
                    score.str());
            m_Phase = Phase::Done;
        }
        break;
    default:
        break;
    }
}

void OnlineBot::Current() const {
    m_Driver->MakeCurrent();
    // The holder's singletons, found again after another World was current.
    Existing<U_Photon>();
    Existing<GPhotonManager>();
    Existing<U_State>();
}

void OnlineBot::Step() {
    if (m_Phase == Phase::Idle || m_Phase == Phase::Done || m_Phase == Phase::Failed) return;
    Current();
    eng::World& world = m_Driver->world();
    // Game time follows the wall clock at the pace, a few frames at most per step.
    const double target =
        m_GameStart + std::chrono::duration<double>(Clock::now() - m_Started).count() * m_O.pace;
    for (int i = 0; i < 8 && world.time().time < target; ++i)
        m_Driver->Frames(1);
    if (m_Phase == Phase::Done || m_Phase == Phase::Failed) return;

    U_Photon* photon = U_Photon::S();
    GPhotonManager* manager = GPhotonManager::S();
    U_State* state = U_State::S();
    if (!photon || !manager || !state)
        return Fail(std::string("the game state's holder is gone:") + (photon ? "" : " U_Photon") +
                    (manager ? "" : " GPhotonManager") + (state ? "" : " U_State"));
    const double inPhase = std::chrono::duration<double>(Clock::now() - m_PhaseSince).count();
    switch (m_Phase) {
    case Phase::SigningIn: {
        const bool lobby = manager->m_Logined && manager->InMasterServer() &&
                           manager->m_OnJoinedLobby == GPhotonManager::STATE::OK;
        if (lobby && (m_O.kind != MatchKind::Ranking || !photon->m_GameTypeList.m_Info.empty())) {
            m_Phase = Phase::Choosing;
            m_PhaseSince = Clock::now();
        } else if (inPhase > kSignInSeconds) {
            Fail("no lobby after signing in");
        }
        break;
    }
    case Phase::Choosing: {
        const int version = US_Settings::S().m_MatchVersion;
        state->SetDefault();
        if (m_O.kind == MatchKind::Ranking) {
            std::optional<U_GameType> t = RankingGameType(photon->m_GameTypeList, m_O.discipline, version);
            if (!t)
                return Fail(std::string("the server offers no ranking room of ") +
                            DisciplineName(m_O.discipline));
            photon->m_GameType = *t;
            // The chalk check's answer loads the table.
            photon->Send_MathcCheckChalk(t->m_TypeDB);
        } else {
            photon->m_GameType =
                FriendlyGameType(m_O.discipline, version, m_O.kind == MatchKind::Private ? m_O.code : "");
            state->m_SingleGame = true;
            state->LoadMap(GameType::NONE);
        }
        m_Phase = Phase::Searching;
        m_PhaseSince = Clock::now();
        break;
    }
    case Phase::Searching:
        if (state->m_MatchStart && state->m_NetworkGamePlaying) {
            m_Phase = Phase::Playing;
            m_PhaseSince = Clock::now();
        } else if (inPhase > kSearchSeconds) {
            Fail("no match started");
        }
        break;
    case Phase::Playing:
        if (m_Driver->BallInHand() && state->IsMyTurn()) {
            if (U_Ball* cue = m_Driver->cueBall())
                m_Driver->CloseBallInHand(cue->transform()->position() + eng::Vector3{5, 0, 0});
        }
        if (m_Driver->Ready() && m_LastStrokeTurn != m_TurnCount) PlayStroke();
        break;
    default:
        break;
    }
}

void OnlineBot::PlayStroke() {
    T_BallPosition* rack = T_BallPosition::S();
    D_MapBox* box = D_MapBox::S();
    U_Cue* cue = U_Cue::S();
    if (!rack || !box || !cue || !cue->m_Target) return;
    // The table as the chooser sees it.
    TableView view;
    view.discipline = m_O.discipline;
    view.cueBall = cue->m_Target->m_BallNumber;
    std::vector<ShotSimulator::BallState> balls;
    for (U_Ball* b : rack->m_Balls) {
        if (!b) continue;
        const eng::Vector3 at = b->transform()->position();
        balls.push_back({b->m_BallNumber, at, b->IsActive()});
        view.balls.push_back({b->m_BallNumber, {at.x, at.z}, b->IsActive()});
    }
    view.ballDiameter = box->m_Radius;
    const auto pockets = box->GetPocketPos();
    for (size_t i = 0; i < pockets.size(); ++i)
        view.pockets[i] = {pockets[i].x, pockets[i].z};
    view.footSpot = {box->GetFootSpot().x, box->GetFootSpot().z};
    U_Ball8* b8 = U_Ball8::S();
    view.group = b8 ? b8->m_Ball8_Group : ball8::BALL_GROUP::OPEN;
    view.breakShot = m_O.discipline == Discipline::Ball8 && b8 && b8->m_Ball8_ShotCount == 0;
    const BotTable::Rules rules{view.group};
    const int budget = m_O.discipline == Discipline::Cushion3 ? m_O.trials : std::max(1, m_O.trials / 3);
    Stroke stroke;
    if (m_Trial && !view.breakShot) {
        const int cueBall = view.cueBall;
        m_Trial->Run([&](TrialTable& trial) {
            const Judge judge = [&](const Stroke& s) { return trial.Try(balls, s, cueBall, rules); };
            stroke = ChooseStroke(view, m_Random, judge, budget);
        });
    } else {
        stroke = ChooseStroke(view, m_Random, Judge{}, budget);
    }

    // The player's inputs: the heading, the spin point, the power, the cut/follow slider, and
    // the shot button, whose release plays the stroke.
    U_HUD* hud = U_HUD::S();
    cue->gameObject()->SendMessage("SetAngle", stroke.angle);
    if (U_UI_Aim* aim = U_UI_Aim::S()) {
        eng::Vector2 sp = stroke.spin;
        if (const float m = std::sqrt(sp.x * sp.x + sp.y * sp.y); m > 1) sp = {sp.x / m, sp.y / m};
        aim->SetAim({sp.x * aim->m_Range / 2, sp.y * aim->m_Range / 2, 0});
    }
    hud->m_ShotPower = stroke.power;
    if (hud->m_ThrowSlider) hud->m_ThrowSlider->SetValue(stroke.cutFollow);
    // The shot button: a tap on it when it is up, else its press as the button gives it (a
    // toast or the turn line over the button takes no tap).
    U_State* state = U_State::S();
    if (!m_Driver->TapButton("Pivot_Bottom/Btn_Shot") || state->m_CanShot) hud->Clicked_Shot();
    if (state->m_CanShot) return; // not played: again at the next step
    m_LastStrokeTurn = m_TurnCount;
    ++m_Strokes;
}

} // namespace bot
