// U_Photon, the match side: matchmaking in the lobby "Ranking2", the wait in the room for an
// opponent, the start handshake with the game server, the events between the two devices of
// a match and the server's turn messages. The striker simulates, records and judges its shot;
// the other device replays it after m_BallSync seconds and judges nothing; after each turn the
// previous striker sends the final ball positions, so both tables agree again.
//
// Everything goes out through the match side's wire (PhotonWire): the connection manager in
// the game, a recorder in the tests.

#include "game/online/U_Photon.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextFormat.h"
#include "game/camera/U_CameraSelector.h"
#include "game/hud/U_CueDummy.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_HUD_Aiming.h"
#include "game/hud/U_Popup_Chat.h"
#include "game/hud/U_Popup_Ready.h"
#include "game/hud/U_Popup_Result.h"
#include "game/hud/U_ResourceManager.h"
#include "game/hud/U_Tray.h"
#include "game/menus/U_Popup_Message.h"
#include "game/menus/U_Popup_Wait.h"
#include "game/menus/U_Toast.h"
#include "game/netplay/PhotonWire.h"
#include "game/online/MyEventCode.h"
#include "game/online/U_Settings.h"
#include "game/online/records/J_MatchResult.h"
#include "game/online/records/J_MatchUserinfo.h"
#include "game/shot/U_BallDrag_Ball8.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_BallSyncMessage.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace {

constexpr std::uint8_t kGameOperation = 100; // every request to the game server
constexpr const char* kLobby = "Ranking2";
constexpr int kRoomPlayers = 2;
// A ball off the table travels at this height.
constexpr float kOffTable = -1000;

PhotonWire& Wire() {
    return PhotonWire::Get();
}

std::uint8_t Code(MyEventCode code) {
    return ToByte(code);
}

// A request to the game server: operation 100 with the code in key 0.
void Request(MyEventCode code, svc::Dict params = {}) {
    params.Set(0, Code(code));
    Wire().SendOperation(params, kGameOperation);
}

// An event to the other player of the room.
void Raise(MyEventCode code, const svc::Value& content, bool reliable = true) {
    Wire().SendRaiseEvent(Code(code), content, svc::proto::Receivers::Others, reliable);
}

// The table's objects, never made by asking.
T_BallPosition* Rack() {
    return Existing<T_BallPosition>();
}
U_Cue* Cue() {
    return Existing<U_Cue>();
}
U_BallRec* Recorder() {
    return Existing<U_BallRec>();
}
U_Ball8* Ball8() {
    return Existing<U_Ball8>();
}

bool ReadyPopupShown() {
    U_Popup_Ready* ready = U_Popup_Ready::S();
    return ready && ready->IsShow();
}

void ToastKey(const char* key) {
    if (U_Toast* toast = U_Toast::S()) toast->Show(key);
}

// "C0='…'" over the match's compact JSON; a quote inside the text (a private password may
// hold one) is doubled, so the text can never end the term early.
std::string RoomFilter(const std::string& json) {
    std::string filter = "C0='";
    for (char c : json) {
        filter += c;
        if (c == '\'') filter += '\'';
    }
    filter += '\'';
    return filter;
}

// Disconnect as the player's logout, then search again (join first, or create).
void DisconnectAndSearch(bool Join) {
    Wire().Disconnect([Join] {
        if (U_State* state = U_State::S()) state->Rematch(Join);
    });
}

// The rack is put back for a new phase of the match: the first stroke, the cue across the
// table, the start positions and, when the next striker plays the yellow ball, white and
// yellow swapped.
void RestartRack(bool WhiteBall) {
    if (U_Cue* cue = Cue()) {
        cue->m_FirstShot = true;
        cue->SetCueAngle(90);
    }
    if (T_BallPosition* rack = Rack()) {
        rack->SetStartBallPositions();
        if (!WhiteBall) rack->ChangeWhiteYellow();
    }
}

eng::Random& RoomWaitRandom() {
    static thread_local eng::Random random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return random;
}

std::optional<U_BallSyncMessage::VALUE> SyncValue(const svc::Value* v) {
    U_BallSyncMessage::VALUE value;
    if (!v) return value;
    if (auto i = v->Integer())
        value.m_Int = static_cast<int>(*i);
    else if (const eng::Vector3* p = v->As<eng::Vector3>())
        value.m_Pos = *p;
    else if (!v->IsNil())
        return std::nullopt;
    return value;
}

} // namespace

bool U_Photon::InMatch() const {
    U_State* state = U_State::S();
    return state && state->m_NetworkGamePlaying && state->m_MatchStart;
}

// ---- matchmaking ----

void U_Photon::JoinRandomRoom() {
    const std::string filter = RoomFilter(m_GameType.ToJSON());
    std::optional<svc::Table> expected = svc::ParseEqualityFilter(filter);
    eng::Log::Info("JoinRandomRoom : " + filter);
    if (!expected || !Wire().JoinRandomRoom(*expected, kRoomPlayers, svc::proto::MatchMode::FillRoom, kLobby,
                                            svc::proto::LobbyType::SqlLobby)) {
        eng::Log::Warning("JoinRandomRoom : refused");
        DisconnectAndSearch(true);
    }
}

void U_Photon::CreateRoom(int MaxPlayers) {
    if (!Wire().IsLogined()) {
        eng::Log::Warning("CreateRoom : disconnected");
        DisconnectAndSearch(false);
        return;
    }
    eng::Log::Info("CreateRoom : Logined : True");
    svc::RoomOptions options;
    options.MaxPlayers = MaxPlayers;
    options.IsVisible = true;
    options.IsOpen = true;
    options.PublishUserId = true;
    options.CustomRoomProperties.Set("C0", m_GameType.ToJSON());
    options.CustomRoomPropertiesForLobby = {"C0"};
    if (!Wire().CreateRoom(options, kLobby, svc::proto::LobbyType::SqlLobby)) {
        eng::Log::Warning("CreateRoom : refused");
        DisconnectAndSearch(true);
    }
}

void U_Photon::OnJoinRandomFailed(std::int32_t code, const std::string& message) {
    eng::Log::Warning("Callback : OnJoinRandomFailed : " + std::to_string(code) + " " + message);
    CreateRoom(kRoomPlayers);
}

void U_Photon::OnJoinRoomFailed(std::int32_t code, const std::string& message) {
    eng::Log::Warning("Callback : OnJoinRoomFailed : " + std::to_string(code) + " " + message);
    // During a match a failed join is the connection manager's rejoin, which it reports
    // itself; only a search goes on to create a room.
    if (InMatch()) return;
    CreateRoom(kRoomPlayers);
}

void U_Photon::OnCreateRoomFailed(std::int32_t code, const std::string& message) {
    eng::Log::Warning("Callback : OnCreateRoomFailed : " + std::to_string(code) + " " + message);
    if (U_Popup_Message* box = U_Popup_Message::S()) {
        box->Show("NOTICE", "SERVERFULL");
        box->Closed = [this] { StartCoroutine(IE_GoMasterServer()); };
    } else {
        StartCoroutine(IE_GoMasterServer());
    }
}

void U_Photon::OnJoinedRoom() {
    const svc::RoomInfo* room = Wire().Room();
    if (room && room->PlayerCount() > 1)
        eng::Log::Info("Callback : OnJoinedRoom : " + std::to_string(room->PlayerCount()));
    else
        eng::Log::Info("Callback : OnJoinedRoom");
    if (InMatch()) {
        // Back in the room of the running match: the server sends the match again (players,
        // start, the turn being played, the last ball positions) and the table follows it.
        m_Rejoining = true;
        eng::Log::Info("OnJoinedRoom : rejoined the match");
        return;
    }
    m_Rejoining = false;
    m_MatchEnded = false;
    m_MatchDecided = false;
    m_OpponentInactive = false;
    StopCoroutine(m_IE_Rematch);
    m_IE_Rematch = StartCoroutine(IE_Rematch());
    Send_Match_Userinfo();
}

float U_Photon::DrawRoomWait(bool Private, float Random01) {
    U_Settings* settings = U_Settings::S();
    float lo = Private ? 1.0f : 10.0f, hi = Private ? 3.0f : 15.0f;
    if (settings) {
        lo = Private ? settings->GetRoomWaitMinPrivate() : settings->GetRoomWaitMin2();
        hi = Private ? settings->GetRoomWaitMaxPrivate() : settings->GetRoomWaitMax2();
    }
    if (hi < lo) std::swap(lo, hi);
    const float t = std::clamp(Random01, 0.0f, 1.0f);
    return std::clamp(lo + (hi - lo) * t, 1.0f, 60.0f);
}

eng::Task U_Photon::IE_Rematch() {
    const float wait = DrawRoomWait(m_GameType.IsPrivate(), RoomWaitRandom().Range(0.0f, 1.0f));
    const float deadline = eng::Time::realtimeSinceStartup() + wait;
    co_await eng::WaitWhile([] { return Wire().InMasterServer(); });
    bool opponent = false;
    for (;;) {
        if (!Wire().InGameServer()) {
            m_IE_Rematch = {};
            co_return;
        }
        const svc::RoomInfo* room = Wire().Room();
        if (room && room->PlayerCount() > 1) {
            opponent = true;
            break;
        }
        if (eng::Time::realtimeSinceStartup() >= deadline) break;
        co_await eng::NextFrame{};
    }
    if (opponent) {
        const float until = eng::Time::realtimeSinceStartup() + 5;
        co_await eng::WaitUntil(
            [until] { return ReadyPopupShown() || eng::Time::realtimeSinceStartup() >= until; });
        if (ReadyPopupShown()) {
            m_IE_Rematch = {};
            co_return;
        }
    }
    // Nobody came, or the start did not follow: close the room, give a late start a moment,
    // then search again from the master server.
    if (Wire().Room()) {
        Wire().CloseRoom();
        co_await eng::WaitForSecondsRealtime(2);
        if (ReadyPopupShown()) {
            m_IE_Rematch = {};
            co_return;
        }
    }
    eng::Log::Info("IE_Rematch : search again");
    DisconnectAndSearch(true);
    m_IE_Rematch = {};
}

void U_Photon::OnPlayerEnteredRoom(const svc::Player& player) {
    eng::Log::Warning("OnPlayerEnteredRoom : " + std::to_string(player.Number));
    if (player.Number == Wire().LocalActorNumber()) StartCoroutine(IE_GoMasterServer());
}

void U_Photon::OnPlayerLeftRoom(const svc::Player& player, bool inactive) {
    eng::Log::Warning("OnPlayerLeftRoom : " + std::to_string(player.Number) +
                      (inactive ? " : inactive" : ""));
    if (m_GameType.IsPrivate()) return;
    // Once the match has started the game server decides: an inactive player may come back
    // (USER_CONNECTION_STATE says so), and one gone for good loses by MATCH_RESULT.
    if (InMatch() || m_MatchEnded) return;
    // This search replaces the room wait, which would otherwise start one more of its own.
    StopCoroutine(m_IE_Rematch);
    m_IE_Rematch = {};
    DisconnectAndSearch(true);
}

// ---- requests ----

void U_Photon::Send_Match_Userinfo() {
    Request(MyEventCode::MATCH_USERINFO, {{1, svc::Value(static_cast<std::int32_t>(m_GameType.m_TypeDB))}});
}

void U_Photon::Send_Match_Items() {
    if (!Wire().IsLogined()) return;
    Request(MyEventCode::MATCH_ITEMS, {{1, svc::Value(m_Inventory.GetUsed("CUE").Name)}});
}

void U_Photon::Send_Match_Start() {
    Request(MyEventCode::MATCH_START);
}

void U_Photon::Send_Giveup() {
    Request(MyEventCode::MATCH_GIVEUP);
}

void U_Photon::Send_MathcCheckChalk(int GameTypeID) {
    if (!Wire().IsLogined()) return;
    Request(MyEventCode::MATCH_CHECK_CHALK, {{1, svc::Value(static_cast<std::int32_t>(GameTypeID))}});
}

void U_Photon::Send_Turn_Result(int Cushion) {
    J_TurnResult result;
    result.Cushion = Cushion;
    if (U_State* state = U_State::S()) result.TurnCount = state->m_CurTurnCount;
    if (T_BallPosition::IsBall8())
        if (U_Ball8* b8 = Ball8()) result.Balls = b8->m_InPocketBallsTotal;
    Send_Turn_Result(result);
}

void U_Photon::Send_Turn_Result(const J_TurnResult& Result) {
    Request(MyEventCode::TURN_RESULT, {{1, svc::Value(Result.ToJSON())}});
}

// ---- events to the other player ----

void U_Photon::Send_Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow) {
    m_BallSyncTime = eng::Time::time();
    U_State* state = U_State::S();
    T_BallPosition* rack = Rack();
    U_Ball8* b8 = Ball8();
    svc::Dict shot;
    shot.Reserve(9);
    shot.Set(0, Angle);
    shot.Set(1, Spin);
    shot.Set(2, Power);
    shot.Set(3, CutFollow);
    shot.Set(4, static_cast<std::int32_t>(state ? state->m_CurTurnCount : 0));
    shot.Set(5, rack ? rack->GetPhysicsFixedDeltaTime() : eng::Time::fixedDeltaTime());
    shot.Set(6, b8 ? b8->m_FirstHitBallNumber : std::uint8_t{0});
    shot.Set(7, b8 ? b8->m_FirstHitNormal : eng::Vector3{});
    shot.Set(8, b8 ? b8->m_FirstHitPoint : eng::Vector3{});
    Raise(MyEventCode::SHOT, shot);
}

void U_Photon::Send_Cue(float Angle, float Power) {
    Raise(MyEventCode::CUE, svc::Dict{{0, svc::Value(Angle)}, {1, svc::Value(Power)}}, false);
}

void U_Photon::Send_Collision(const svc::Dict& Keyframe) {
    Raise(MyEventCode::COLLISION, Keyframe);
}

void U_Photon::Send_LastBallPosition() {
    T_BallPosition* rack = Rack();
    if (!rack) return;
    D_MapBox* box = D_MapBox::S();
    svc::Dict positions;
    positions.Reserve(rack->m_Balls.size());
    for (std::size_t i = 0; i < rack->m_Balls.size(); ++i) {
        U_Ball* ball = rack->m_Balls[i].Get();
        if (!ball) continue;
        eng::Vector3 p = ball->Body() ? ball->Body()->position() : ball->transform()->position();
        if (!ball->IsActive()) {
            if (T_BallPosition::IsBall8() && ball->m_BallNumber == 16 && box)
                p = box->GetCenterSpot();
            else
                p.y = kOffTable;
        }
        positions.Set(static_cast<std::uint8_t>(i), p);
    }
    // The table sent is the table kept: the other device sleeps its balls where these say, and
    // this one's must not creep on from them.
    rack->SleepAllBalls();
    Raise(MyEventCode::LAST_BALL_POSITION, positions);
}

void U_Photon::Send_BallMove() {
    T_BallPosition* rack = Rack();
    U_Ball* cue = rack ? rack->GetWhiteBall() : nullptr;
    if (!cue) return;
    Raise(MyEventCode::BALLMOVE, svc::Dict{{0, svc::Value(cue->transform()->position())}});
}

void U_Photon::Send_Chat(int Idx) {
    Raise(MyEventCode::CHAT, svc::Dict{{0, svc::Value(static_cast<std::int32_t>(Idx))}});
}

void U_Photon::Send_Rematch() {
    if (!Wire().IsLogined()) return;
    Raise(MyEventCode::REMATCH, svc::Value());
}

void U_Photon::Send_Timeout() {
    if (!Wire().IsLogined()) return;
    Raise(MyEventCode::TIMEOUT, svc::Value());
}

void U_Photon::Send_BallSyncMessage(int Id, const svc::Value& Value, const svc::Value& Value2) {
    if (!Wire().IsLogined()) return;
    const float now = eng::Time::time();
    svc::Dict message;
    message.Set(0, static_cast<std::int32_t>(Id));
    message.Set(1, now - m_BallSyncTime);
    std::uint8_t key = 2;
    for (const svc::Value* v : {&Value, &Value2})
        if (!v->IsNil()) message.Set(key++, *v);
    Raise(MyEventCode::BALL_SYNC_MESSAGE, message);
    using M = U_BallSyncMessage::MESSAGE;
    const M id = static_cast<M>(Id);
    // Events about the whole turn, and the four-ball bank shots, keep the reference time, so
    // the events of the balls' run keep their spacing.
    if (id == M::POINT || id == M::FOUL) return;
    if (T_BallPosition::IsBall4() && Id >= 0 && Id <= 2) return;
    m_BallSyncTime = now;
}

// The breaker may strike once the thrown balls have come to rest and the cue has closed the
// throw (`m_Ball4_Throw` back to NONE): a stroke played before the throw, or during it, was
// swept away by the thrown balls and never judged, so the shot clock ran out.
eng::Task U_Photon::Send_Ball4_Throw() {
    Send_LastBallPosition();
    co_await eng::WaitForSeconds(1);
    T_BallPosition* rack = Rack();
    const auto release = [] {
        U_State* state = U_State::S();
        if (state && state->m_MatchStart && state->m_MyTurn && state->m_TurnCount == 0 &&
            !state->m_WaitLastBallPosition)
            state->m_CanShot = true;
    };
    if (!rack) {
        release();
        co_return;
    }
    rack->Ball4_ThrowBalls(false, true);
    svc::Dict throwing;
    throwing.Reserve(rack->m_Balls.size() * 2);
    for (std::size_t i = 0; i < rack->m_Balls.size(); ++i) {
        U_Ball* ball = rack->m_Balls[i].Get();
        if (!ball || !ball->Body()) continue;
        throwing.Set(static_cast<std::uint8_t>(2 * i), ball->Body()->position());
        throwing.Set(static_cast<std::uint8_t>(2 * i + 1), ball->Body()->velocity());
    }
    Raise(MyEventCode::BALL4_THROW, throwing);
    eng::Log::Warning("Send_Ball4_Throw");
    for (;;) {
        U_State* state = U_State::S();
        if (!state || state->m_Ball4_Throw == U_State::BALL4_THROW::NONE) break;
        co_await eng::NextFrame{};
    }
    release();
}

// ---- the receiver ----

void U_Photon::CallbackGameEvent(std::uint8_t eventCode, const svc::Value& content, int senderId) {
    const auto code = static_cast<MyEventCode>(eventCode);
    // The server's records come from the server alone (actor 0); a player cannot speak for it.
    auto serverText = [&](const char* name) -> const std::string* {
        if (senderId != 0) {
            eng::Log::Warning(std::string(name) + " : not from the server (actor " +
                              std::to_string(senderId) + ")");
            return nullptr;
        }
        const std::string* text = content.As<std::string>();
        if (!text) eng::Log::Warning(std::string(name) + " : no JSON text");
        return text;
    };
    auto dict = [&](const char* name) -> const svc::Dict* {
        const svc::Dict* d = content.As<svc::Dict>();
        if (!d) eng::Log::Warning(std::string(name) + " : no dictionary");
        return d;
    };
    U_State* state = U_State::S();
    switch (code) {
    case MyEventCode::MATCH_USERINFO: {
        const std::string* text = serverText("MATCH_USERINFO");
        if (!text) return;
        std::optional<J_MatchUserinfo> info = J_MatchUserinfo::FromJSON(*text);
        if (!info) return;
        // A running match is not started again: the players come again after a rejoin.
        if (InMatch()) {
            eng::Log::Info("MATCH_USERINFO : match running");
            return;
        }
        if (U_Popup_Ready* ready = U_Popup_Ready::S()) ready->ShowInfo(*info);
        return;
    }
    case MyEventCode::MATCH_START: {
        const std::string* text = serverText("MATCH_START");
        if (!text) return;
        if (std::optional<J_MatchStart> start = J_MatchStart::FromJSON(*text)) Proc_Match_Start(*start);
        return;
    }
    case MyEventCode::SHOT:
        if (const svc::Dict* d = dict("SHOT")) Proc_Shot(*d);
        return;
    case MyEventCode::COLLISION:
        if (const svc::Dict* d = dict("COLLISION"))
            if (U_BallRec* rec = Recorder()) rec->Add(*d);
        return;
    case MyEventCode::CUE:
        if (const svc::Dict* d = dict("CUE")) {
            std::optional<float> angle = d->Float(0), power = d->Float(1);
            if (!angle || !power) {
                eng::Log::Warning("CUE : malformed");
                return;
            }
            if (U_CueDummy* dummy = U_CueDummy::S()) dummy->CueAngle(*angle, *power);
        }
        return;
    case MyEventCode::LAST_BALL_POSITION:
        if (const svc::Dict* d = dict("LAST_BALL_POSITION")) Proc_LastBallPosition(*d);
        return;
    case MyEventCode::TURN_NEXT: {
        const std::string* text = serverText("TURN_NEXT");
        if (!text) return;
        if (std::optional<J_TurnNext> next = J_TurnNext::FromJSON(*text))
            StartCoroutine(IE_Proc_TurnNext(*next));
        return;
    }
    case MyEventCode::MATCH_RESULT: {
        const std::string* text = serverText("MATCH_RESULT");
        if (!text || !state) return;
        std::optional<J_MatchResult> result = J_MatchResult::FromJSON(*text);
        if (!result) return;
        if (ReadyPopupShown()) {
            state->m_MatchStart = true;
            U_Popup_Ready::S()->Hide();
        }
        if (state->m_MatchStart) {
            state->m_MatchStart = false;
            m_MatchEnded = true;
            m_OpponentInactive = false;
            m_Rejoining = false;
            if (U_HUD* hud = U_HUD::S(); hud && hud->m_Waiting) hud->m_Waiting->SetActive(false);
            if (U_Popup_Result* popup = U_Popup_Result::S()) popup->UpdateResult(*result);
        }
        return;
    }
    case MyEventCode::MATCH_FAILED:
        if (senderId != 0 || !state) return;
        if (!ReadyPopupShown()) {
            StopCoroutine(m_IE_Rematch); // the new search replaces the room wait
            m_IE_Rematch = {};
            state->Rematch(true);
            return;
        }
        U_Popup_Ready::S()->Hide();
        if (U_Popup_Message* box = U_Popup_Message::S()) {
            box->Show("NOTICE", "MATCHFAILED");
            box->Closed = [this] { StartCoroutine(IE_GoMasterServer()); };
        }
        return;
    case MyEventCode::MATCH_CHECK_CHALK: {
        const std::string* text = serverText("MATCH_CHECK_CHALK");
        if (!text || !state) return;
        if (U_Popup_Wait* wait = U_Popup_Wait::S()) wait->Hide();
        if (*text == "-1" || *text == "-2") {
            if (U_Popup_Message* box = U_Popup_Message::S()) {
                box->Show("NOTICE", *text == "-1" ? "NOT_ENOUGH_ENTRY_FEE" : "NOT_ENOUGH_CHIP");
                box->Closed = [this] {
                    if (U_State::IsGameScene()) StartCoroutine(IE_GoMasterServer());
                };
            }
            return;
        }
        state->m_RankingMatch = true;
        state->m_SingleGame = true;
        state->LoadMap(GameType::NONE);
        return;
    }
    case MyEventCode::CHAT:
        if (const svc::Dict* d = dict("CHAT")) {
            std::optional<std::int64_t> phrase = d->Integer(0);
            if (!phrase || *phrase < 0 || *phrase >= U_Popup_Chat::CountPhrases()) {
                eng::Log::Warning("CHAT : no such phrase");
                return;
            }
            if (U_Popup_Chat* chat = U_Popup_Chat::S())
                chat->ShowChatBalloon(static_cast<int>(*phrase), true);
        }
        return;
    case MyEventCode::REMATCH:
        if (U_Popup_Result::S())
            if (U_Toast* toast = U_Toast::S()) toast->Show("REMATCH", false);
        return;
    case MyEventCode::TIMEOUT:
        if (U_HUD::S()) ToastKey("SHOT_TIME_OUT");
        return;
    case MyEventCode::BALLMOVE:
        if (U_HUD::S())
            if (const svc::Dict* d = dict("BALLMOVE")) Proc_BallMove(*d);
        return;
    case MyEventCode::BALL_SYNC_MESSAGE:
        if (U_HUD::S())
            if (const svc::Dict* d = dict("BALL_SYNC_MESSAGE")) Proc_BallSyncMessage(*d);
        return;
    case MyEventCode::BALL4_THROW:
        if (const svc::Dict* d = dict("BALL4_THROW")) Proc_Ball4_Throw(*d);
        return;
    case MyEventCode::USER_CONNECTION_STATE: {
        const std::string* text = serverText("USER_CONNECTION_STATE");
        if (!text) return;
        if (std::optional<J_UserConnectionState> s = J_UserConnectionState::FromJSON(*text))
            Proc_UserConnectionState(*s);
        return;
    }
    default:
        return;
    }
}

// ---- the start ----

void U_Photon::Proc_Match_Start(const J_MatchStart& Start) {
    if (Start.m_Info.size() < 2) {
        eng::Log::Error("Player Count < 2");
        StartCoroutine(IE_GoMasterServer());
        return;
    }
    U_State* state = U_State::S();
    if (!state) return;
    U_HUD* hud = U_HUD::S();
    const bool restore = m_Rejoining && state->m_MatchStart && !m_MatchStart.m_Info.empty() &&
                         m_MatchStart.m_Info[0].ID == Start.m_Info[0].ID &&
                         m_MatchStart.m_Info[1].ID == Start.m_Info[1].ID;
    m_MatchStart = Start;
    if (U_ResourceManager* res = U_ResourceManager::S())
        res->LoadCueDummyTexture(m_MatchStart.m_Info[0].ID, m_MatchStart);
    if (hud) hud->m_MatchStart = m_MatchStart;
    if (restore) {
        // The match goes on as the server left it: the turn and the balls follow.
        eng::Log::Info("Proc_Match_Start : restore after rejoin");
        if (U_Popup_Ready* ready = U_Popup_Ready::S(); ready && ready->IsShow()) ready->Hide();
        return;
    }
    const bool breaker = Start.m_Info[0].ID == m_GameID;
    // The four-ball breaker strikes once its throw is over (Send_Ball4_Throw).
    state->m_CanShot = breaker && !T_BallPosition::IsBall4();
    m_TurnSettingUp = -1;
    state->m_WaitLastBallPosition = false;
    state->m_MyTurn = breaker;
    state->m_MyWhiteBall = breaker;
    state->m_MatchStart = true;
    state->m_TurnCount = 0;
    state->m_Ball4_Point = 0;
    m_MatchEnded = false;
    m_MatchDecided = false;
    m_OpponentInactive = false;

    T_BallPosition* rack = Rack();
    if (rack && T_BallPosition::IsBall8()) {
        // Both devices lay the same rack from the order the server gave (without one, the
        // start positions and numbers stay this device's own).
        if (Start.BallNumbers.size() >= 15)
            rack->Ball8_MatchRack(Start.BallNumbers);
        else
            rack->SetStartBallPositions();
        if (U_Ball8* b8 = Ball8()) b8->ResetAllVariables();
    } else if (rack && !T_BallPosition::IsBall4()) {
        rack->SetStartBallPositions();
    }

    if (U_HUD_Aiming* aiming = U_HUD_Aiming::S()) aiming->UpdateMyBall();
    if (U_Popup_Ready* ready = U_Popup_Ready::S(); ready && ready->IsShow()) ready->Hide();
    U_Cue* cue = Cue();
    if (cue) cue->ResetCueAngle();
    state->SelectBall(true);
    if (hud) hud->SetTurnLine(Start.m_Info[0].ID, 1);
    if (cue) cue->StartSendCueAngle();
    if (hud) {
        hud->ShowChatBalloon();
        hud->ShowBottomController(true);
        hud->SetBallMove_Ball8(true);
    }
    if (U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S())
        if (D_MapBox* box = D_MapBox::S()) drag->m_NetPos = box->GetHeadSpot();
    if (U_Tray* tray = U_Tray::S()) tray->Clear();
    // The four-ball match opens with the balls thrown onto the table by the breaker's device.
    if (breaker && T_BallPosition::IsBall4()) StartCoroutine(Send_Ball4_Throw());
}

// ---- the other player's shot and the balls ----

void U_Photon::Proc_Shot(const svc::Dict& Content) {
    U_State* state = U_State::S();
    if (!state) return;
    std::optional<std::int64_t> turn = Content.Integer(4);
    if (!turn || *turn != state->m_TurnCount) {
        eng::Log::Warning("TurnCount Error");
        return;
    }
    std::optional<float> angle = Content.Float(0), power = Content.Float(2), cutFollow = Content.Float(3),
                         step = Content.Float(5);
    std::optional<std::int64_t> first = Content.Integer(6);
    const svc::Value* spin = Content.Find(1);
    const svc::Value* normal = Content.Find(7);
    const svc::Value* point = Content.Find(8);
    const eng::Vector2* spinV = spin ? spin->As<eng::Vector2>() : nullptr;
    const eng::Vector3* normalV = normal ? normal->As<eng::Vector3>() : nullptr;
    const eng::Vector3* pointV = point ? point->As<eng::Vector3>() : nullptr;
    if (!angle || !power || !cutFollow || !step || !first || !spinV || !normalV || !pointV || *first < 0 ||
        *first > 255 || !std::isfinite(*step) || *step <= 0) {
        eng::Log::Warning("SHOT : malformed");
        return;
    }
    T_BallPosition* rack = Rack();
    // The striker's ball in hand is over: its last BALLMOVE came before this SHOT.
    if (U_Ball8* b8 = Ball8(); b8 && b8->m_BallMove_Ball8 && !state->m_MyTurn)
        if (U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S()) drag->EndOpponentPlacement();
    const float own = rack ? rack->GetPhysicsFixedDeltaTime() : eng::Time::fixedDeltaTime();
    eng::Time::SetFixedDeltaTime(std::max(*step, own));
    state->Shot(*angle, *spinV, *power, *cutFollow, static_cast<std::uint8_t>(*first), *normalV, *pointV);
}

void U_Photon::Proc_LastBallPosition(const svc::Dict& Content) {
    T_BallPosition* rack = Rack();
    if (rack) {
        for (std::size_t i = 0; i < rack->m_Balls.size() && i < 256; ++i) {
            U_Ball* ball = rack->m_Balls[i].Get();
            const svc::Value* v = Content.Find(static_cast<std::uint8_t>(i));
            const eng::Vector3* p = v ? v->As<eng::Vector3>() : nullptr;
            if (!ball || !p) continue;
            ball->gameObject()->SetActive(p->y > kOffTable);
            ball->Stop();
            ball->SetPosition(*p);
            // At rest where the striker's table left it, as the striker's sleeps.
            if (eng::Rigidbody* body = ball->Body()) body->Sleep();
        }
    }
    if (U_State* state = U_State::S()) {
        state->m_StrokeReady = true;
        state->m_ReadyBallReplay = false;
        if (state->m_WaitLastBallPosition) {
            state->m_WaitLastBallPosition = false;
            state->m_CanShot =
                state->m_MyTurn && state->m_MatchStart && m_TurnSettingUp < 0 && !m_MatchDecided;
        }
    }
}

void U_Photon::Proc_BallMove(const svc::Dict& Content) {
    U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S();
    if (!drag) return;
    const svc::Value* v = Content.Find(0);
    const eng::Vector3* p = v ? v->As<eng::Vector3>() : nullptr;
    if (!p) {
        eng::Log::Warning("BALLMOVE : malformed");
        return;
    }
    drag->m_NetPos = *p;
    U_Ball8* b8 = Ball8();
    if (b8 && !b8->m_BallMove_Ball8)
        if (U_HUD* hud = U_HUD::S()) hud->SetBallMove_Ball8(true);
}

void U_Photon::Proc_BallSyncMessage(const svc::Dict& Content) {
    U_BallSyncMessage* messages = U_BallSyncMessage::S();
    if (!messages) return;
    std::optional<std::int64_t> id = Content.Integer(0);
    std::optional<float> delay = Content.Float(1);
    std::optional<U_BallSyncMessage::VALUE> value =
        SyncValue(Content.Size() >= 3 ? Content.Find(2) : nullptr);
    std::optional<U_BallSyncMessage::VALUE> value2 =
        SyncValue(Content.Size() >= 4 ? Content.Find(3) : nullptr);
    using M = U_BallSyncMessage::MESSAGE;
    if (!id || *id < static_cast<int>(M::CUSHION3) || *id > static_cast<int>(M::HIT_CUSHION) || !delay ||
        !std::isfinite(*delay) || !value || !value2) {
        eng::Log::Warning("BALL_SYNC_MESSAGE : malformed");
        return;
    }
    messages->Add(static_cast<M>(*id), *delay, *value, *value2);
}

void U_Photon::Proc_Ball4_Throw(const svc::Dict& Content) {
    eng::Log::Warning("Proc_Ball4_Throw");
    T_BallPosition* rack = Rack();
    U_State* state = U_State::S();
    if (!rack || !state) return;
    for (std::size_t i = 0; i < rack->m_Balls.size() && 2 * i + 1 < 256; ++i) {
        U_Ball* ball = rack->m_Balls[i].Get();
        const svc::Value* p = Content.Find(static_cast<std::uint8_t>(2 * i));
        const svc::Value* v = Content.Find(static_cast<std::uint8_t>(2 * i + 1));
        const eng::Vector3* pos = p ? p->As<eng::Vector3>() : nullptr;
        const eng::Vector3* vel = v ? v->As<eng::Vector3>() : nullptr;
        if (!ball || !pos || !vel) continue;
        ball->SetPosition(*pos);
        ball->SetVelocity(*vel);
    }
    if (U_BallRec* rec = Recorder()) rec->Ball4_ThrowBalls();
    rack->StopAllBalls();
    state->m_Ball4_Throw = U_State::BALL4_THROW::RESET;
    if (U_CueDummy* dummy = U_CueDummy::S()) dummy->HideCue();
    state->m_StrokeReady = true;
    if (eng::Time::timeScale() == 0) eng::Time::SetTimeScale(1);
    if (U_CameraSelector* cam = U_CameraSelector::S(); cam && !cam->IsTopView())
        cam->Select(U_CameraSelector::VIEW::CAM_AUTO, false);
    if (U_BallRec* rec = Recorder()) rec->Ball4_Replay(m_BallSync);
}

// ---- the other player's connection ----

void U_Photon::Proc_UserConnectionState(const J_UserConnectionState& State) {
    if (!InMatch()) return;
    U_HUD* hud = U_HUD::S();
    if (State.Inactive) {
        // The match waits for them; nothing is given up.
        const bool already = m_OpponentInactive;
        m_OpponentInactive = true;
        eng::Log::Warning("USER_CONNECTION_STATE : the other player is reconnecting");
        if (hud && hud->m_Waiting) hud->m_Waiting->SetActive(true);
        ToastKey("OPPONENT_RECONNECTING");
        if (!already) StartCoroutine(IE_HoldShotClock());
    } else if (State.Rejoin) {
        m_OpponentInactive = false;
        eng::Log::Warning("USER_CONNECTION_STATE : the other player is back");
        if (hud && hud->m_Waiting) hud->m_Waiting->SetActive(false);
        // The server's clock starts again in full.
        if (hud) hud->m_Time = Wire().ServerTime();
        ToastKey("OPPONENT_RECONNECTED");
    }
}

eng::Task U_Photon::IE_HoldShotClock() {
    // The game server stops the shot clock while a player is away; the HUD's clock stands
    // still with it, so this device never reports a time-out the server would not.
    U_HUD* hud = U_HUD::S();
    if (!hud) co_return;
    double elapsed = U_HUD::GetElapsedTime(Wire().ServerTime(), hud->m_Time);
    double held = hud->m_Time;
    while (m_OpponentInactive && InMatch()) {
        if (!(hud = U_HUD::S())) co_return;
        // A turn that began meanwhile is held from its own start.
        if (hud->m_Time != held) elapsed = U_HUD::GetElapsedTime(Wire().ServerTime(), hud->m_Time);
        hud->m_Time = held = Wire().ServerTime() - elapsed;
        co_await eng::NextFrame{};
    }
}

// ---- the server's next turn ----

eng::Task U_Photon::IE_Proc_TurnNext(J_TurnNext Next) {
    U_State* state = U_State::S();
    if (!state) co_return;
    const bool restoring = m_Rejoining;
    m_Rejoining = false;
    const bool ball4 = T_BallPosition::IsBall4();
    const bool ball8 = T_BallPosition::IsBall8();
    auto waitToast = [] { return eng::WaitUntil([] { return !U_Toast::IsShow(); }); };

    // 1. Ball in hand ends.
    U_HUD* hud = U_HUD::S();
    U_Ball8* b8 = Ball8();
    if (b8 && (b8->m_BallMove_Ball8 || b8->m_BallMove2_Ball8)) {
        if (hud) hud->SetBallMove_Ball8(false);
        b8->m_BallMove2_Ball8 = false;
    } else if (state->m_BallMove && hud) {
        hud->Clicked_Done();
    }
    // 2. The table comes to rest.
    if (T_BallPosition* rack = Rack()) rack->StopAllBalls();
    if (U_BallRec* rec = Recorder()) rec->Stop();
    state->ProcNextTurn();
    TableControls::Get().StopShotClockSound();
    // 3.
    state->m_TurnCount = Next.TurnCount;
    // 4. The turn line and the dummy cue of the next striker.
    if (Next.Get(Next.ID)) {
        if (hud) hud->SetTurnLine(Next.ID, Next.Inning);
        if (U_ResourceManager* res = U_ResourceManager::S()) res->UpdateCueDummy(Next.ID);
    }
    // 5. A time-out in carom puts the balls back.
    if (Next.m_ResultCushion == -1 && !ball8) RestartRack(Next.WhiteBall);
    // 6.-7. Whose turn it is now.
    if (U_BallRec* rec = Recorder()) rec->StopAllCoroutines();
    const bool wasMine = state->m_MyTurn;
    const bool mine = !m_GameID.empty() && Next.ID == m_GameID;
    if (mine != wasMine) state->m_Ball4_Point = 0;
    const bool cameToMe = mine && !wasMine;
    // A turn taken over from the other device starts from its final table, which it sends on
    // this same message (step 17 there): the stroke waits for it. A restored turn has none.
    state->m_WaitLastBallPosition = cameToMe && !restoring;
    // The stroke waits until the table is set up below (step 15): one played during the
    // notices was swept away by the start positions of an equalizing inning or penalty shots,
    // or struck the ball of the turn before.
    state->m_CanShot = false;
    m_TurnSettingUp = Next.TurnCount;
    // The last turn message names a next striker too, but the match is over.
    if (Next.End) m_MatchDecided = true;
    state->m_MyTurn = mine;
    // 8. Four-ball's final three-cushion phase.
    if (ball4) {
        for (std::size_t i = 0; i < Next.m_Info.size(); ++i) {
            if (!Next.m_Info[i].LastCushionNotice) continue;
            co_await waitToast();
            ToastKey("BALL4_FINAL_3CUSHION");
            if ((hud = U_HUD::S())) hud->ShowFinal3Cushion(static_cast<int>(i), true);
        }
    }
    // 9.-11. The phase and turn notices.
    const bool equalizingBegins = Next.EqualizingInning && !state->m_EqualizingInning;
    if (equalizingBegins) {
        co_await waitToast();
        ToastKey("EQUALIZING_INNING");
    }
    const bool firstShoots = !Next.m_Info.empty() && Next.m_Info[0].ID == Next.ID;
    const bool secondShoots = Next.m_Info.size() > 1 && Next.m_Info[1].ID == Next.ID;
    if (Next.PenaltyShots && firstShoots) {
        co_await waitToast();
        ToastKey("PENALTY_SHOTS");
    }
    if (cameToMe && !Next.End) {
        co_await waitToast();
        ToastKey("YOUR_TURN");
    }
    hud = U_HUD::S();
    if (!(state = U_State::S())) co_return;
    // 12. The equalizing inning begins from the start positions.
    if (equalizingBegins && !state->m_EqualizingInning) {
        RestartRack(Next.WhiteBall);
        state->m_EqualizingInning = true;
        if (hud && firstShoots) hud->ShowFinal3Cushion(1, false);
        if (hud && secondShoots) hud->ShowFinal3Cushion(0, false);
    }
    // 13. Penalty shots.
    if (Next.PenaltyShots) {
        RestartRack(Next.WhiteBall);
        state->m_PenaltyShots = true;
        if (hud) {
            hud->ShowFinal3Cushion(0, false);
            hud->ShowFinal3Cushion(1, false);
        }
    }
    // 14.
    if (ball8)
        if (U_Ball8* rules = Ball8()) rules->TurnNext(Next);
    // 15.
    state->SelectBall(Next.WhiteBall);
    if (U_HUD_Aiming* aiming = U_HUD_Aiming::S()) {
        aiming->UpdateMyBall();
        aiming->Hide();
    }
    // The table is set up: the striker may play (a later TURN_NEXT decides for itself).
    if (m_TurnSettingUp == Next.TurnCount) {
        m_TurnSettingUp = -1;
        state->m_CanShot =
            state->m_MyTurn && !state->m_WaitLastBallPosition && state->m_MatchStart && !m_MatchDecided;
    }
    // 16. The scores (four-ball counts in tens).
    for (const J_TurnNext::INFO& entry : Next.m_Info) {
        const std::int64_t points = ball4 ? entry.Points * 10 : entry.Points;
        const int winPoint = ball4 ? entry.WinPoint * 10 : entry.WinPoint;
        const std::string text = Next.PenaltyShots ? std::to_string(entry.PenaltyPoints)
                                                   : std::to_string(points) + "/" + std::to_string(winPoint);
        if (entry.ID == m_GameID) {
            if (!Next.PenaltyShots) m_GameType.m_WinPoint = winPoint;
            state->m_MyPoints = static_cast<int>(points);
        }
        if (!hud) continue;
        for (U_HUD::INFO* top : {hud->GetTop(entry.ID), hud->GetTop_Ball8(entry.ID)}) {
            if (!top) continue;
            if (top->m_Points) top->m_Points->SetText(text);
            top->m_PointsValue = static_cast<int>(points);
        }
        if (U_HUD::INFO* tv = hud->GetTV(entry.ID)) {
            if (tv->m_Points)
                tv->m_Points->SetText(std::to_string(Next.PenaltyShots ? entry.PenaltyPoints : points));
            if (tv->m_Highrun) tv->m_Highrun->SetText(std::to_string(entry.Hightrun));
            tv->m_PointsValue = static_cast<int>(points);
        }
    }
    // 17. The previous striker's final table, for the other device to snap to. A turn that
    // only restores a rejoined match has no new table to send.
    if (wasMine && !restoring) {
        eng::Log::Info("SEND : Send_LastBallPosition");
        Send_LastBallPosition();
    }
    // 18.
    if (hud) hud->ShowBottomController(true);
}
