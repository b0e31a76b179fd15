#include "game/bot/OnlineBot.h"

#include "engine/core/Time.h"
#include "engine/math/Heading.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_UI_Aim.h"
#include "game/netplay/PhotonWire.h"
#include "game/online/GPhotonManager.h"
#include "game/online/MyEventCode.h"
#include "game/online/US_Settings.h"
#include "game/online/U_Photon.h"
#include "game/online/records/J_UserConnectionState.h"
#include "game/online/service/Codec.h"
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
constexpr float kOffTable = -1000;     // LAST_BALL_POSITION's height of a ball off the table

} // namespace

// The trial table lives and plays on a thread of its own: a World's singletons are registered
// per thread, and the holder's (GPhotonManager, U_Photon, U_State) are not found again on a
// thread where another World has been current. Run() hands it one job and waits for it.
class OnlineBot::TrialThread {
public:
    TrialThread(Discipline discipline, GameType type)
        : m_Thread([this, discipline, type] {
              TrialTable table(discipline, type);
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

// The connection manager's wire with this bot looking on: what the online client sends goes
// on unchanged; the bot counts the bytes of its strokes and takes its table when the cue
// reports a result.
class OnlineBot::Wire final : public PhotonWire {
public:
    Wire(OnlineBot& bot, PhotonWire& base) : m_Bot(bot), m_Base(base) {}

    bool IsLogined() const override { return m_Base.IsLogined(); }
    bool InMasterServer() const override { return m_Base.InMasterServer(); }
    bool InGameServer() const override { return m_Base.InGameServer(); }
    bool LobbyJoinFailed() const override { return m_Base.LobbyJoinFailed(); }
    const svc::RoomInfo* Room() const override { return m_Base.Room(); }
    int LocalActorNumber() const override { return m_Base.LocalActorNumber(); }
    double ServerTime() const override { return m_Base.ServerTime(); }
    void SetHeartbeat(bool On) override { m_Base.SetHeartbeat(On); }
    bool SendOperation(const svc::Dict& Param, std::uint8_t OpCode) override {
        const std::optional<std::int64_t> code = Param.Integer(0);
        if (OpCode == 100 && code && *code == static_cast<int>(MyEventCode::TURN_RESULT))
            m_Bot.ReportingResult();
        return m_Base.SendOperation(Param, OpCode);
    }
    void SendRaiseEvent(std::uint8_t EvtCode, const svc::Value& Content, svc::proto::Receivers Group,
                        bool Reliable) override {
        m_Bot.Sending(EvtCode, Content);
        m_Base.SendRaiseEvent(EvtCode, Content, Group, Reliable);
    }
    bool JoinRandomRoom(const svc::Table& Expected, int MaxPlayers, svc::proto::MatchMode Mode,
                        const std::string& Lobby, svc::proto::LobbyType Type) override {
        return m_Base.JoinRandomRoom(Expected, MaxPlayers, Mode, Lobby, Type);
    }
    bool CreateRoom(const svc::RoomOptions& Options, const std::string& Lobby,
                    svc::proto::LobbyType Type) override {
        return m_Base.CreateRoom(Options, Lobby, Type);
    }
    void CloseRoom() override { m_Base.CloseRoom(); }
    void Disconnect(std::function<void()> OnDisconnected) override {
        m_Base.Disconnect(std::move(OnDisconnected));
    }

private:
    OnlineBot& m_Bot;
    PhotonWire& m_Base;
};

OnlineBot::OnlineBot(Options options) : m_O(std::move(options)), m_Random(m_O.seed) {
    PracticeDriver::Options d;
    m_Driver = std::make_unique<PracticeDriver>(d);
}

OnlineBot::~OnlineBot() {
    if (m_Driver) {
        m_Driver->MakeCurrent();
        if (GPhotonManager* m = GPhotonManager::S()) m->Disconnect(true, true, false);
        if (m_Wire) PhotonWire::Install(nullptr);
    }
}

std::int64_t OnlineBot::Chips() const {
    Current();
    const U_Photon* photon = U_Photon::S();
    return photon ? photon->m_UserInfo.Gold : -1;
}

bool OnlineBot::InRoom() const {
    Current();
    const GPhotonManager* manager = GPhotonManager::S();
    return manager && manager->m_InRoom;
}

// The table in rack order as LAST_BALL_POSITION carries it (BotTable::Positions' form).
BallPositions OnlineBot::Table() const {
    BallPositions out;
    T_BallPosition* rack = T_BallPosition::S();
    D_MapBox* box = D_MapBox::S();
    if (!rack || !box) return out;
    for (U_Ball* b : rack->m_Balls) {
        if (!b) continue;
        const eng::Vector3 at = b->Body() ? b->Body()->position() : b->transform()->position();
        if (b->IsActive())
            out.push_back(at);
        else if (m_O.discipline == Discipline::Ball8 && b->m_BallNumber == ball8::kCueBall)
            out.push_back(box->GetCenterSpot());
        else
            out.push_back({at.x, kOffTable, at.z});
    }
    return out;
}

std::vector<bool> OnlineBot::Asleep() const {
    std::vector<bool> asleep;
    if (T_BallPosition* rack = T_BallPosition::S())
        for (U_Ball* b : rack->m_Balls)
            if (b) asleep.push_back(b->Body() && b->Body()->IsSleeping());
    return asleep;
}

std::vector<ShotSimulator::BallState> OnlineBot::Balls() const {
    std::vector<ShotSimulator::BallState> balls;
    if (T_BallPosition* rack = T_BallPosition::S())
        for (U_Ball* b : rack->m_Balls)
            if (b)
                balls.push_back({b->m_BallNumber,
                                 b->Body() ? b->Body()->position() : b->transform()->position(),
                                 b->IsActive()});
    return balls;
}

void OnlineBot::Sending(std::uint8_t code, const svc::Value& content) {
    switch (static_cast<MyEventCode>(code)) {
    case MyEventCode::SHOT:
        m_Bytes.shot += svc::Encode(content).size();
        ++m_Bytes.shots;
        break;
    case MyEventCode::COLLISION:
        m_Bytes.collision += svc::Encode(content).size();
        ++m_Bytes.collisions;
        break;
    case MyEventCode::LAST_BALL_POSITION:
        m_Bytes.snap += svc::Encode(content).size();
        ++m_Bytes.snaps;
        break;
    default:
        break;
    }
}

void OnlineBot::ReportingResult() {
    // The cue has judged this device's stroke with the balls at rest: its table, before the
    // server's next turn changes anything.
    U_State* state = U_State::S();
    if (!state || m_LastStrokeTurn != state->m_TurnCount) return;
    Turn t{state->m_TurnCount, true, Table()};
    std::erase_if(m_Turns, [&](const Turn& o) { return o.turn == t.turn && o.mine; });
    m_Turns.push_back(std::move(t));
}

void OnlineBot::ReplayOpponentStroke(const svc::Dict& shot) {
    U_State* state = U_State::S();
    U_Cue* cue = U_Cue::S();
    const std::optional<std::int64_t> turn = shot.Integer(4), first = shot.Integer(6);
    const std::optional<float> angle = shot.Float(0), power = shot.Float(2), cutFollow = shot.Float(3);
    const auto vector = [&](std::uint8_t key) -> const eng::Vector3* {
        const svc::Value* v = shot.Find(key);
        return v ? v->As<eng::Vector3>() : nullptr;
    };
    const svc::Value* spin = shot.Find(1);
    const eng::Vector2* spinV = spin ? spin->As<eng::Vector2>() : nullptr;
    const eng::Vector3 *normal = vector(7), *point = vector(8);
    if (!state || !cue || !cue->m_Target || !m_Trial || !turn || *turn != state->m_TurnCount || !angle ||
        !power || !cutFollow || !spinV || !first || !normal || !point || state->IsMyTurn())
        return;
    TrialTable::SentStroke stroke;
    stroke.params = {.angle = *angle, .spin = *spinV, .power = *power};
    stroke.cutFollow = *cutFollow;
    stroke.first = {static_cast<std::uint8_t>(*first), *normal, *point};
    stroke.step = shot.Float(5).value_or(0);
    stroke.asleep = Asleep();
    const std::vector<ShotSimulator::BallState> balls = Balls();
    const int cueBall = cue->m_Target->m_BallNumber;
    Turn t{static_cast<int>(*turn), false, {}};
    // The four-ball break follows the opening throw, which this device holds only as the
    // thrower's keyframes (the final positions come after the break): not the thrower's table
    // to the bit, so that stroke is not checked.
    const bool throwBefore = m_O.discipline == Discipline::Ball4 && *turn == 0;
    if (!throwBefore)
        m_Trial->Run([&](TrialTable& trial) { t.table = trial.Replay(balls, stroke, cueBall); });
    std::erase_if(m_Turns, [&](const Turn& o) { return o.turn == t.turn && !o.mine; });
    m_Turns.push_back(std::move(t));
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
    manager->AddEventCall([this](std::uint8_t code, const svc::Value& content, int sender) {
        if (sender != 0) {
            // The other player's stroke, replayed here from its SHOT.
            if (const svc::Dict* d = content.As<svc::Dict>();
                d && code == static_cast<std::uint8_t>(MyEventCode::SHOT) && m_Phase == Phase::Playing)
                ReplayOpponentStroke(*d);
            return;
        }
        OnEvent(code, content);
    });
    m_Wire = std::make_unique<Wire>(*this, PhotonWire::Get());
    PhotonWire::Install(m_Wire.get());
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
    case MyEventCode::USERINFO:
        m_UserInfoSeen = true;
        break;
    case MyEventCode::CHALK_CHIP:
        ++m_ChalkChips;
        if (m_Phase == Phase::Ending) m_PurseAfterResult = true;
        break;
    case MyEventCode::USER_CONNECTION_STATE:
        if (auto c = J_UserConnectionState::FromJSON(*text); c && c->Inactive) ++m_OpponentAway;
        break;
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
            // A ranking match's purse follows its result.
            m_Phase = m_O.kind == MatchKind::Ranking ? Phase::Ending : Phase::Done;
            m_EndingSince = Clock::now();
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
        if (lobby && m_UserInfoSeen &&
            (m_O.kind != MatchKind::Ranking || !photon->m_GameTypeList.m_Info.empty())) {
            m_Phase = Phase::Choosing;
            m_PhaseSince = Clock::now();
        } else if (inPhase > kSignInSeconds) {
            Fail("no lobby after signing in");
        }
        break;
    }
    case Phase::Choosing: {
        m_ChipsAtSignIn = photon->m_UserInfo.Gold;
        const int version = US_Settings::S().m_MatchVersion;
        state->SetDefault();
        if (m_O.kind == MatchKind::Ranking) {
            std::optional<U_GameType> t =
                RankingGameType(photon->m_GameTypeList, m_O.discipline, version, m_O.rankingType);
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
            // The trial table is the match's own table (a friendly match's may not be the
            // ranking one): the chooser's judge, and the replay of the other player's strokes.
            m_Trial = std::make_unique<TrialThread>(m_O.discipline, state->m_LastGameType);
            m_Phase = Phase::Playing;
            m_PhaseSince = Clock::now();
        } else if (inPhase > kSearchSeconds) {
            Fail("no match started");
        }
        break;
    case Phase::Ending:
        if (m_PurseAfterResult || std::chrono::duration<double>(Clock::now() - m_EndingSince).count() > 5)
            m_Phase = Phase::Done;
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
    if (m_Trial && m_O.trials > 1 && !view.breakShot) {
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

namespace {

// The same to the bit for every ball on the table; a ball off it is off on both (where it went
// down is not part of the table: the final positions hide it wherever it is).
bool SameTable(const BallPositions& a, const BallPositions& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool offA = a[i].y <= kOffTable, offB = b[i].y <= kOffTable;
        if (offA != offB || (!offA && !BitIdentical({a[i]}, {b[i]}))) return false;
    }
    return true;
}

} // namespace

TableCheck CompareTables(const std::vector<OnlineBot::Turn>& a, const std::vector<OnlineBot::Turn>& b) {
    TableCheck c;
    for (const auto& [striker, receiver] : {std::pair{&a, &b}, std::pair{&b, &a}})
        for (const OnlineBot::Turn& mine : *striker) {
            if (!mine.mine) continue;
            const OnlineBot::Turn* replay = nullptr;
            for (const OnlineBot::Turn& t : *receiver)
                if (!t.mine && t.turn == mine.turn) replay = &t;
            if (!replay || replay->table.empty()) {
                ++c.unreplayed;
                continue;
            }
            ++c.checked;
            if (!SameTable(mine.table, replay->table)) c.differed.push_back(mine.turn);
        }
    return c;
}

OnlineBotThread::OnlineBotThread(OnlineBot::Options options, double seconds)
    : m_Thread([this, o = std::move(options), seconds]() mutable {
          m_Record.id = o.userId;
          OnlineBot b(std::move(o));
          b.Start();
          const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
          while (!m_Stop && !b.Done() && !b.Failed()) {
              if (std::chrono::steady_clock::now() > until) break;
              b.Step();
              m_InRoom = b.InRoom();
              m_InMatch = b.InMatch();
              m_TurnsSeen = static_cast<int>(b.TurnNexts().size());
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          Record& r = m_Record;
          r.error = b.Failed() ? b.Error() : b.Done() ? "" : m_Stop ? "stopped" : "no result in time";
          r.nexts = b.TurnNexts();
          r.result = b.Result();
          r.shown = b.ShownPoints();
          r.turns = b.Turns();
          r.sent = b.Sent();
          r.strokes = b.Strokes();
          r.chipsAtSignIn = b.ChipsAtSignIn();
          r.chips = b.Chips();
          r.chalkChips = b.ChalkChipCount();
          r.opponentAway = b.OpponentAwayCount();
          m_Over = true;
      }) {}

OnlineBotThread::~OnlineBotThread() {
    m_Stop = true;
    if (m_Thread.joinable()) m_Thread.join();
}

const OnlineBotThread::Record& OnlineBotThread::Wait() {
    if (m_Thread.joinable()) m_Thread.join();
    return m_Record;
}

} // namespace bot
