#include "game/bot/BotClient.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_ChalkChip.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/J_MatchUserinfo.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/records/J_UserConnectionState.h"
#include "game/online/records/J_Userinfo.h"
#include "game/online/service/Codec.h"
#include "game/online/service/Transport.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <sstream>

namespace bot {

using svc::Dict;
using svc::Value;

namespace {

// The match room's lobby, as every client uses it.
constexpr const char* kLobby = "Ranking2";
// How long the bot waits for the opponent's final ball positions before playing on without
// them (they are lost only when the opponent's connection went at that moment).
constexpr double kSnapWaitSeconds = 3;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

bool IsBall8Foul(int code) {
    return (code >= static_cast<int>(CUSHION::BALL8_FOUL_HIT_8) &&
            code <= static_cast<int>(CUSHION::BALL8_IN_WHITE)) ||
           code == static_cast<int>(CUSHION::TIMEOUT);
}

} // namespace

// The WebSocket transport with a cut: the socket goes at once, without a close handshake, and the
// client hears that the connection closed, as after a network failure.
class CuttableTransport : public svc::Transport {
public:
    explicit CuttableTransport(std::function<void(CuttableTransport*)> made)
        : m_Inner(svc::MakeWebSocketTransport()) {
        made(this);
    }
    void Connect(const std::string& url) override {
        if (m_Inner) m_Inner->Connect(url);
    }
    void Send(std::string frame) override {
        if (m_Inner) m_Inner->Send(std::move(frame));
    }
    void Close() override {
        if (m_Inner) m_Inner->Close();
    }
    void Poll(std::vector<svc::TransportEvent>& out) override {
        if (m_Inner) m_Inner->Poll(out);
        for (auto& e : m_Queued)
            out.push_back(std::move(e));
        m_Queued.clear();
    }
    void Cut() {
        if (!m_Inner) return;
        m_Inner.reset();
        m_Queued.push_back({svc::TransportEvent::Kind::Closed, "connection cut"});
    }

private:
    std::unique_ptr<svc::Transport> m_Inner;
    std::vector<svc::TransportEvent> m_Queued;
};

const char* DisciplineName(Discipline d) {
    switch (d) {
    case Discipline::Cushion3:
        return "three-cushion";
    case Discipline::Ball4:
        return "four-ball";
    case Discipline::Ball8:
        return "eight-ball";
    }
    return "";
}

std::optional<Discipline> DisciplineFromName(const std::string& name) {
    for (Discipline d : {Discipline::Cushion3, Discipline::Ball4, Discipline::Ball8})
        if (name == DisciplineName(d)) return d;
    return std::nullopt;
}

const char* MatchKindName(MatchKind k) {
    switch (k) {
    case MatchKind::Ranking:
        return "ranking";
    case MatchKind::Friendly:
        return "friendly";
    case MatchKind::Private:
        return "private";
    }
    return "";
}

std::optional<MatchKind> MatchKindFromName(const std::string& name) {
    for (MatchKind k : {MatchKind::Ranking, MatchKind::Friendly, MatchKind::Private})
        if (name == MatchKindName(k)) return k;
    return std::nullopt;
}

static ::GameType RankingTypeOf(Discipline d) {
    switch (d) {
    case Discipline::Cushion3:
        return ::GameType::RANKING_WORLD_LARGE_CUSHION3;
    case Discipline::Ball4:
        return ::GameType::RANKING_KOR_MEDIUM_BALL4;
    case Discipline::Ball8:
        return ::GameType::RANKING_BALL8;
    }
    return ::GameType::RANKING_WORLD_LARGE_CUSHION3;
}

U_GameType FriendlyGameType(Discipline d, int matchVersion, const std::string& privateCode) {
    const bool priv = !privateCode.empty();
    const int winPoint = d == Discipline::Cushion3 ? (priv ? 10 : 5) : d == Discipline::Ball4 ? 10 : 5;
    U_GameType t;
    if (priv)
        t.SetPrivate(matchVersion, privateCode, winPoint);
    else
        t.SetFriendly(matchVersion, winPoint);
    t.SetGameType(RankingTypeOf(d));
    return t;
}

std::optional<U_GameType> RankingGameType(const J_GameType& offered, Discipline d, int matchVersion,
                                          int type) {
    const int base = d == Discipline::Cushion3 ? 0 : d == Discipline::Ball4 ? 100 : 200;
    int idx = 0; // the room's row in its discipline's list
    for (const J_GameType::INFO& info : offered.m_Info) {
        if (info.Type < base || info.Type >= base + 100) continue;
        if (type < 0 || info.Type == type) {
            U_GameType t;
            t.SetRanking(matchVersion, info.Type, idx, info.Prize, info.Chalk, info.Chip, info.WinPoint,
                         info.MaxShotTime);
            t.SetGameType(RankingTypeOf(d));
            return t;
        }
        ++idx;
    }
    return std::nullopt;
}

BotClient::BotClient(Options options)
    : m_O(std::move(options)),
      m_Client(m_O.transport ? m_O.transport : svc::ServiceClient::TransportFactory([this] {
          return std::make_unique<CuttableTransport>([this](CuttableTransport* t) { m_Cut = t; });
      })),
      m_Random(m_O.seed) {
    m_Table = std::make_unique<BotTable>(m_O.discipline);
    if (m_O.trials > 1) m_Trial = std::make_unique<TrialTable>(m_O.discipline);
    m_Client.Auth.UserId = m_O.userId;
    J_LoginInfo login;
    login.Nickname = m_O.userId;
    login.VersionCode = m_O.versionCode;
    login.ClientVersion = "1." + std::to_string(m_O.matchVersion) + ".0." + std::to_string(m_O.versionCode);
    m_Client.Auth.PostData = login.ToJSON();
    m_Client.NickName = m_O.userId;
    m_Client.AppVersion = std::to_string(m_O.matchVersion);
    m_Client.AddListener(this);
    m_Client.AddEventCallback(
        [this](std::uint8_t code, const Value& content, int sender) { OnEvent(code, content, sender); });
}

BotClient::~BotClient() {
    m_Client.RemoveListener(this);
}

void BotClient::Say(const std::string& line) const {
    if (m_O.print) m_O.print(line);
}

void BotClient::Fail(const std::string& why) {
    if (m_Phase == Phase::Failed || m_Phase == Phase::Done) return;
    m_Error = why;
    m_Phase = Phase::Failed;
    Say(m_O.userId + ": " + why);
    m_Client.Disconnect();
}

bool BotClient::Op(int code, Dict more) {
    more.Set(0, Value(static_cast<std::uint8_t>(code)));
    return m_Client.OpCustom(100, more);
}

void BotClient::Start() {
    if (!m_Table->ok()) return Fail("the table could not be built (are the assets there?)");
    m_Phase = Phase::SigningIn;
    if (!m_Client.ConnectToMaster(m_O.server)) Fail("cannot connect to " + m_O.server);
}

void BotClient::CutConnection() {
    if (m_Cut) m_Cut->Cut();
}

// ---- the lobby and the search ----

void BotClient::OnAccountTokenIssued(const std::string& token) {
    m_Client.Auth.AccountToken = token;
}

void BotClient::OnCustomAuthenticationFailed(const std::string& reason) {
    Fail("sign-in refused: " + reason);
}

void BotClient::OnJoinedLobby() {
    if (m_Phase == Phase::SigningIn || m_Phase == Phase::Searching || m_Phase == Phase::InRoom ||
        m_Phase == Phase::Ending)
        m_Phase = Phase::Lobby; // the search (again) once the lobby's records are in
}

void BotClient::Search() {
    if (m_O.kind == MatchKind::Ranking) {
        std::optional<U_GameType> t =
            RankingGameType(m_Offered, m_O.discipline, m_O.matchVersion, m_O.rankingType);
        if (!t)
            return Fail(std::string("the server offers no ranking room of ") +
                        DisciplineName(m_O.discipline));
        m_GameType = *t;
    } else {
        m_GameType = FriendlyGameType(m_O.discipline, m_O.matchVersion,
                                      m_O.kind == MatchKind::Private ? m_O.code : std::string());
    }
    m_Phase = Phase::Searching;
    if (!m_Client.OpJoinRandomRoom(svc::Table{{"C0", Value(m_GameType.ToJSON())}}, 2,
                                   svc::proto::MatchMode::FillRoom, kLobby))
        Fail("the random join could not be sent");
}

void BotClient::OnJoinRandomFailed(std::int32_t, const std::string&) {
    if (m_Phase != Phase::Searching) return;
    svc::RoomOptions o;
    o.MaxPlayers = 2;
    o.PublishUserId = true;
    o.CustomRoomProperties.Set("C0", Value(m_GameType.ToJSON()));
    o.CustomRoomPropertiesForLobby = {"C0"};
    if (!m_Client.OpCreateRoom("", o, kLobby)) Fail("the room creation could not be sent");
}

void BotClient::OnJoinRoomFailed(std::int32_t code, const std::string& message) {
    if (m_Rejoining) {
        // The old connection is still seen as active (32746), or the room is gone: try again
        // while the time-to-live may still hold the place; the server ends the match otherwise.
        m_RejoinRetryAt = Clock::now() + std::chrono::milliseconds(300);
        return;
    }
    if (m_Phase == Phase::Searching) OnJoinRandomFailed(code, message); // a found room filled meanwhile
}

void BotClient::OnCreateRoomFailed(std::int32_t code, const std::string& message) {
    if (m_Phase == Phase::Searching)
        Fail("the room could not be created (" + std::to_string(code) + "): " + message);
}

void BotClient::OnJoinedRoom() {
    if (m_Rejoining) {
        m_Rejoining = false;
        m_RejoinSync = true;
        ++m_Rejoins;
        Say(m_O.userId + ": back in the match");
        return;
    }
    if (m_Phase != Phase::Searching) return;
    m_Phase = Phase::InRoom;
    m_UserinfoSeen = false;
    m_StartSent = false;
    const bool priv = m_GameType.IsPrivate();
    double lo = priv ? m_O.roomWaitMinPrivate : m_O.roomWaitMin;
    double hi = priv ? m_O.roomWaitMaxPrivate : m_O.roomWaitMax;
    if (hi < lo) hi = lo;
    const double wait = std::clamp(lo + (hi - lo) * m_Random.NextFloat(), 1.0, 60.0);
    m_RoomDeadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
    Op(ToByte(MyEventCode::MATCH_USERINFO), Dict{{1, Value(std::int32_t{m_GameType.m_TypeDB})}});
}

void BotClient::OnLeftRoom() {}

void BotClient::OnPlayerLeftRoom(const svc::Player&, bool) {
    if (m_Phase == Phase::InRoom) {
        // Gone before the start: the handshake starts over with whoever comes next.
        m_UserinfoSeen = false;
        m_StartSent = false;
    }
}

void BotClient::OnDisconnected(const std::string& cause) {
    if (m_Phase == Phase::Done || m_Phase == Phase::Failed) return;
    if (m_Phase == Phase::Playing) {
        // Lost in a match: straight back to the game server and the room.
        m_Rejoining = true;
        m_RejoinRetryAt = Clock::now();
        m_RejoinGiveUpAt = Clock::now() + std::chrono::seconds(60);
        Say(m_O.userId + ": connection lost (" + cause + "); rejoining");
        return;
    }
    if (m_Phase == Phase::SigningIn) return Fail("sign-in failed: " + cause);
    Fail("connection lost: " + cause);
}

// ---- events ----

void BotClient::OnEvent(std::uint8_t code, const Value& content, int) {
    const std::string* text = content.As<std::string>();
    const Dict* dict = content.As<Dict>();
    switch (static_cast<MyEventCode>(code)) {
    case MyEventCode::USERINFO:
        if (text)
            if (auto u = J_Userinfo::FromJSON(*text)) {
                if (m_ChipsAtSignIn < 0) m_ChipsAtSignIn = u->Gold;
                m_Chips = u->Gold;
            }
        break;
    case MyEventCode::GET_GAME_TYPES:
        if (text)
            if (auto g = J_GameType::FromJSON(*text)) {
                m_Offered = *g;
                m_HaveOffered = true;
            }
        break;
    case MyEventCode::CHALK_CHIP:
        if (text)
            if (auto c = J_ChalkChip::FromJSON(*text)) {
                m_Chips = c->Gold;
                ++m_ChalkChips;
            }
        break;
    case MyEventCode::MATCH_USERINFO:
        if (m_Phase == Phase::InRoom && !m_UserinfoSeen) {
            m_UserinfoSeen = true;
            m_ReadyAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(m_O.readySeconds));
            Op(ToByte(MyEventCode::MATCH_ITEMS), Dict{{1, Value("bot")}});
        }
        break;
    case MyEventCode::MATCH_START:
        if (text)
            if (auto s = J_MatchStart::FromJSON(*text)) OnMatchStart(*s);
        break;
    case MyEventCode::MATCH_FAILED:
        if (m_Phase == Phase::InRoom) {
            m_UserinfoSeen = false;
            m_StartSent = false;
            Op(ToByte(MyEventCode::MATCH_USERINFO), Dict{{1, Value(std::int32_t{m_GameType.m_TypeDB})}});
        }
        break;
    case MyEventCode::TURN_NEXT:
        if (text)
            if (auto n = J_TurnNext::FromJSON(*text)) OnTurnNext(*n);
        break;
    case MyEventCode::SHOT:
        if (dict) OnShot(*dict);
        break;
    case MyEventCode::LAST_BALL_POSITION:
        if (dict) OnLastBallPosition(*dict);
        break;
    case MyEventCode::MATCH_RESULT:
        if (text)
            if (auto r = J_MatchResult::FromJSON(*text)) OnMatchResult(*r);
        break;
    case MyEventCode::USER_CONNECTION_STATE:
        if (text)
            if (auto c = J_UserConnectionState::FromJSON(*text)) {
                m_OpponentAway = c->Inactive;
                m_OpponentAwayCount += c->Inactive;
                if (c->Inactive) Say(m_O.userId + ": the opponent is reconnecting");
                if (c->Rejoin) Say(m_O.userId + ": the opponent is back");
            }
        break;
    default:
        break;
    }
}

void BotClient::OnMatchStart(const J_MatchStart& start) {
    if (start.m_Info.size() < 2) return Fail("a match start with fewer than two players");
    m_Start = start;
    m_Rack8 = start.BallNumbers;
    m_Table->Rack(m_Rack8.size() == 15 ? &m_Rack8 : nullptr);
    m_ShotsSinceRack = 0;
    if (m_RejoinSync) return; // the turn being played follows
    m_Phase = Phase::Playing;
    m_Turns.clear();
    m_Nexts.clear();
    m_Result.reset();
    m_InPocket.clear();
    m_TurnCount = 0;
    m_Striker = start.m_Info[0].ID;
    m_WhiteBall = true;
    m_ShotSent = m_ResultPending = false;
    m_WaitSnap = false;
    m_OpponentAway = false;
    m_EqualizingInning = m_PenaltyShots = false;
    m_TurnBegan = Clock::now();
    if (m_O.printTurns)
        Say(std::string(DisciplineName(m_O.discipline)) + " " + MatchKindName(m_O.kind) +
            " match: " + start.m_Info[0].ID + " breaks against " + start.m_Info[1].ID);
}

BotClient::Turn& BotClient::TurnRecord(int turn) {
    for (Turn& t : m_Turns)
        if (t.turn == turn) return t;
    m_Turns.push_back({});
    m_Turns.back().turn = turn;
    return m_Turns.back();
}

int BotClient::CueBallOf(bool whiteBall) const {
    if (m_O.discipline == Discipline::Ball8) return ball8::kCueBall;
    return whiteBall ? 0 : 10;
}

ball8::BALL_GROUP BotClient::GroupOf(const std::string& id) const {
    if (m_O.discipline != Discipline::Ball8 || m_Nexts.empty()) return ball8::BALL_GROUP::OPEN;
    const J_TurnNext& n = m_Nexts.back();
    const J_TurnNext::INFO* mine = n.Get(id);
    const J_TurnNext::INFO* other = nullptr;
    for (const auto& e : n.m_Info)
        if (e.ID != id) other = &e;
    if (mine && !mine->Balls.empty())
        return mine->Balls.front() < ball8::kEight ? ball8::BALL_GROUP::SOLIDS : ball8::BALL_GROUP::STRIPES;
    if (other && !other->Balls.empty()) // this player's group is cleared
        return other->Balls.front() < ball8::kEight ? ball8::BALL_GROUP::STRIPES : ball8::BALL_GROUP::SOLIDS;
    return ball8::BALL_GROUP::OPEN;
}

BotTable::Rules BotClient::MyRules() const {
    return {GroupOf(m_O.userId)};
}

bool BotClient::BreakShot() const {
    return m_O.discipline == Discipline::Ball8 && m_ShotsSinceRack == 0;
}

void BotClient::PlayMyTurn() {
    const int cueBall = CueBallOf(m_WhiteBall);
    const BotTable::Rules rules = MyRules();
    const TableView view = m_Table->View(cueBall, rules.group, BreakShot());
    Judge judge;
    if (m_Trial && !BreakShot())
        judge = [&](const Stroke& s) { return m_Trial->Try(*m_Table, s, cueBall, rules); };
    const int budget = m_O.discipline == Discipline::Cushion3 ? m_O.trials : std::max(1, m_O.trials / 3);
    const Stroke stroke = ChooseStroke(view, m_Random, judge, budget);

    Dict shot{{0, Value(stroke.angle)},
              {1, Value(stroke.spin)},
              {2, Value(stroke.power)},
              {3, Value(stroke.cutFollow)},
              {4, Value(std::int32_t{m_TurnCount})},
              {5, Value(m_Table->sim().rack().GetPhysicsFixedDeltaTime())}};
    const std::string frame = svc::Encode(Value(shot));
    m_ShotBytes += frame.size();
    ++m_ShotsSent;
    m_Client.OpRaiseEvent(ToByte(MyEventCode::SHOT), Value(shot), svc::proto::Receivers::Others, true);
    m_ShotSent = true;

    const BotTable::Shot played = m_Table->Play(stroke, cueBall, rules);
    ++m_ShotsSinceRack;
    Turn& rec = TurnRecord(m_TurnCount);
    rec.striker = m_O.userId;
    rec.mine = true;
    rec.replayed = false;
    rec.result = played.result;
    rec.table = m_Table->Positions();

    m_PendingResult = J_TurnResult{};
    m_PendingResult.Cushion = static_cast<int>(played.result);
    m_PendingResult.TurnCount = m_TurnCount;
    if (m_O.discipline == Discipline::Ball8) {
        m_PendingResult.Balls = m_InPocket;
        for (int b : played.pocketed)
            if (b != ball8::kCueBall && std::find(m_PendingResult.Balls.begin(), m_PendingResult.Balls.end(),
                                                  b) == m_PendingResult.Balls.end())
                m_PendingResult.Balls.push_back(b);
    }
    m_ResultPending = true;
    m_ResultAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(m_O.resultDelaySeconds));
}

void BotClient::OnShot(const Dict& shot) {
    if (m_Phase != Phase::Playing || MyTurn()) return;
    const auto f = [&](std::uint8_t k) {
        const Value* v = shot.Find(k);
        const float* x = v ? v->As<float>() : nullptr;
        return x ? *x : 0.0f;
    };
    const Value* turn = shot.Find(4);
    const std::int32_t* t = turn ? turn->As<std::int32_t>() : nullptr;
    if (!t || *t != m_TurnCount) return; // a stroke of another turn
    Stroke s;
    s.angle = f(0);
    if (const Value* v = shot.Find(1))
        if (const eng::Vector2* sp = v->As<eng::Vector2>()) s.spin = *sp;
    s.power = f(2);
    s.cutFollow = f(3);
    Turn& rec = TurnRecord(m_TurnCount);
    if (rec.replayed) m_Table->Apply(m_BeforeReplay); // the striker plays the turn again after a rejoin
    m_BeforeReplay = m_Table->Positions();
    const int cueBall = CueBallOf(m_WhiteBall);
    const BotTable::Shot played = m_Table->Play(s, cueBall, {GroupOf(m_Striker)});
    ++m_ShotsSinceRack;
    rec.striker = m_Striker;
    rec.mine = false;
    rec.replayed = true;
    rec.result = played.result;
    rec.table = m_Table->Positions();
}

void BotClient::OnTurnNext(const J_TurnNext& next) {
    if (m_Phase != Phase::Playing) return;
    if (m_RejoinSync) {
        // The turn being played, as the server has it after this bot's rejoin; the table comes
        // with the last final positions, when there were any.
        m_RejoinSync = false;
        m_Nexts.push_back(next);
        m_TurnCount = next.TurnCount;
        m_Striker = next.ID;
        m_WhiteBall = next.WhiteBall;
        m_InPocket = next.InPocketBalls;
        m_EqualizingInning = next.EqualizingInning;
        m_PenaltyShots = next.PenaltyShots;
        m_ShotsSinceRack = next.TurnCount == 0 ? 0 : 1;
        m_ShotSent = m_ResultPending = false;
        m_WaitSnap = next.TurnCount > 0;
        m_SkipNextCheck = true;
        m_WaitSnapSince = Clock::now();
        m_TurnBegan = Clock::now();
        return;
    }
    const std::string previous = m_Striker;
    const bool wasMine = previous == m_O.userId;
    Turn& rec = TurnRecord(m_TurnCount);
    rec.striker = previous;
    rec.next = next;
    m_Nexts.push_back(next);
    if (m_O.printTurns) {
        std::ostringstream line;
        line << "turn " << m_TurnCount << ": " << previous << " "
             << CushionName(static_cast<CUSHION>(next.m_ResultCushion)) << " | " << Scores(next);
        Say(line.str());
    }
    AfterTurn(next);
    m_TurnCount = next.TurnCount;
    m_Striker = next.ID;
    m_WhiteBall = next.WhiteBall;
    m_InPocket = next.InPocketBalls;
    m_ShotSent = m_ResultPending = false;
    m_TurnBegan = Clock::now();
    if (wasMine) {
        SendSnap();
        m_WaitSnap = false;
    } else {
        m_WaitSnap = true;
        m_WaitSnapSince = Clock::now();
    }
    if (next.End) m_Phase = Phase::Ending;
}

void BotClient::AfterTurn(const J_TurnNext& next) {
    const bool carom = m_O.discipline != Discipline::Ball8;
    if (carom) {
        bool reset = next.m_ResultCushion == static_cast<int>(CUSHION::TIMEOUT);
        if (next.EqualizingInning && !m_EqualizingInning) {
            m_EqualizingInning = true;
            reset = true;
        }
        if (next.PenaltyShots) {
            m_PenaltyShots = true;
            reset = true;
        }
        if (reset && !next.End) {
            m_Table->Rack();
            if (!next.WhiteBall) m_Table->SwapWhiteYellow();
        }
        return;
    }
    if (next.End) return;
    const BallPositions now = m_Table->Positions();
    // The 8 down on the break: racked again, the same player breaks.
    const bool eightDown = now.size() == 16 && now[4].y <= -1000; // rack place 4 holds the 8
    if (m_ShotsSinceRack == 1 && next.InPocketBalls.empty() && eightDown) {
        m_Table->Rack(&m_Rack8);
        m_ShotsSinceRack = 0;
        return;
    }
    if (IsBall8Foul(next.m_ResultCushion)) {
        // Ball in hand: the cue ball goes to the centre spot (along the line through it, clear of
        // the other balls), and the next striker plays from there.
        BallPositions p = now;
        const float d = m_Table->sim().box().m_Radius;
        eng::Vector3 at = m_Table->sim().box().GetCenterSpot();
        for (int step = 0; step < 40; ++step) {
            bool clear = true;
            for (size_t i = 0; i + 1 < p.size(); ++i)
                if (p[i].y > -1000 && std::hypot(p[i].x - at.x, p[i].z - at.z) < d * 1.05f) clear = false;
            if (clear) break;
            at.x -= d * 0.5f;
        }
        p.back() = at;
        m_Table->Apply(p);
    }
}

void BotClient::SendSnap() {
    const BallPositions p = m_Table->Positions();
    m_Table->Apply(p); // the same placing as the receiver's, so both tables go on alike
    Dict snap;
    for (size_t i = 0; i < p.size(); ++i)
        snap.Set(static_cast<std::uint8_t>(i), Value(p[i]));
    m_SnapBytes += svc::Encode(Value(snap)).size();
    ++m_SnapsSent;
    m_Client.OpRaiseEvent(ToByte(MyEventCode::LAST_BALL_POSITION), Value(snap), svc::proto::Receivers::Others,
                          true);
}

void BotClient::OnLastBallPosition(const Dict& snap) {
    if (m_Phase != Phase::Playing && m_Phase != Phase::Ending) return;
    BallPositions p;
    for (std::uint8_t i = 0;; ++i) {
        const Value* v = snap.Find(i);
        const eng::Vector3* at = v ? v->As<eng::Vector3>() : nullptr;
        if (!at) break;
        p.push_back(*at);
        if (i == 255) break;
    }
    if (p.size() != m_Table->Positions().size()) return;
    const bool checkable = !m_SkipNextCheck;
    m_SkipNextCheck = false;
    if (checkable) {
        ++m_SnapsChecked;
        if (!BitIdentical(p, m_Table->Positions())) {
            ++m_Desyncs;
            Say(m_O.userId + ": the table differs from the striker's after turn " +
                std::to_string(m_TurnCount - 1));
        }
    }
    m_Table->Apply(p);
    m_WaitSnap = false;
}

void BotClient::OnMatchResult(const J_MatchResult& result) {
    m_Result = result;
    ++m_MatchesFinished;
    std::string winner = "nobody";
    std::ostringstream score;
    for (size_t i = 0; i < result.m_Info.size(); ++i) {
        const auto& e = result.m_Info[i];
        if (e.MatchRank == 0) winner = e.ID;
        score << (i ? " : " : "") << e.ID << " " << e.Points << (e.Giveup ? " (gave up)" : "");
    }
    bool penalty = false;
    for (const auto& e : result.m_Info)
        penalty = penalty || e.PenaltyPoints > 0;
    if (penalty) {
        score << " (penalty shots";
        for (const auto& e : result.m_Info)
            score << " " << e.PenaltyPoints;
        score << ")";
    }
    if (m_O.printTurns)
        Say("match " + std::string(DisciplineName(m_O.discipline)) + ": winner " + winner + ", " +
            score.str());
    m_Phase = Phase::Ending;
    m_LeaveAt = Clock::now() + std::chrono::milliseconds(200); // the purse's CHALK_CHIP follows
}

std::string BotClient::Scores(const J_TurnNext& next) const {
    std::ostringstream out;
    for (size_t i = 0; i < next.m_Info.size(); ++i) {
        const auto& e = next.m_Info[i];
        out << (i ? ", " : "") << e.ID << " ";
        if (next.PenaltyShots)
            out << e.PenaltyPoints << " penalty";
        else
            out << e.Points << "/" << e.WinPoint;
    }
    if (next.EqualizingInning) out << " (equalizing inning)";
    return out.str();
}

// ---- the step ----

void BotClient::Step() {
    m_Client.Service();
    const auto now = Clock::now();
    if (m_Rejoining) {
        if (now > m_RejoinGiveUpAt) return Fail("could not rejoin the match");
        if (now >= m_RejoinRetryAt && m_Client.State() == svc::ClientState::Disconnected) {
            m_RejoinRetryAt = now + std::chrono::milliseconds(500);
            m_Client.ReconnectAndRejoin();
        } else if (now >= m_RejoinRetryAt && m_Client.InLobby()) {
            m_Client.Disconnect(); // a refused rejoin went back to the master: try again from the start
        }
        return;
    }
    switch (m_Phase) {
    case Phase::Lobby:
        if (m_O.kind != MatchKind::Ranking || m_HaveOffered) Search();
        break;
    case Phase::InRoom:
        if (m_UserinfoSeen) {
            if (!m_StartSent && now >= m_ReadyAt) {
                m_StartSent = true;
                Op(ToByte(MyEventCode::MATCH_START));
            }
        } else if (now >= m_RoomDeadline) {
            // Nobody came: close the room and look again.
            m_Client.SetRoomOpen(false);
            m_Client.SetRoomVisible(false);
            m_Client.OpLeaveRoom(false);
            m_Phase = Phase::Searching;
        }
        break;
    case Phase::Playing: {
        if (m_ResultPending && now >= m_ResultAt) {
            m_ResultPending = false;
            Op(ToByte(MyEventCode::TURN_RESULT), Dict{{1, Value(m_PendingResult.ToJSON())}});
        }
        if (!MyTurn() || m_ShotSent || m_OpponentAway) break;
        if (m_WaitSnap && Seconds(now - m_WaitSnapSince) < kSnapWaitSeconds) break;
        const double waited = Seconds(now - m_TurnBegan);
        const double clock = m_GameType.m_MaxShotTime > 0 ? m_GameType.m_MaxShotTime : 30;
        if (waited >= clock - 0.5) {
            // Out of time: the turn passes.
            m_Client.OpRaiseEvent(ToByte(MyEventCode::TIMEOUT), Value(), svc::proto::Receivers::Others, true);
            m_ShotSent = true;
            break;
        }
        if (waited >= m_O.thinkSeconds) PlayMyTurn();
        break;
    }
    case Phase::Ending:
        if (m_Result && now >= m_LeaveAt) {
            if (m_MatchesFinished >= m_O.matches) {
                m_Phase = Phase::Done;
                m_Client.Disconnect();
            } else {
                m_Client.OpLeaveRoom(false);
                m_Phase = Phase::Searching; // the lobby's join starts the next search
            }
        }
        break;
    default:
        break;
    }
}

} // namespace bot
