// The online client's match side on a headless practice table: the server's messages and the
// other device's events are handed to U_Photon::CallbackGameEvent as the connection delivers
// them, and a recording wire stands in for the connection, so each test sees what the match
// side sent and plays the room's state.
#include "game/online/U_Photon.h"

#include "../../game/PracticeTestSupport.h"
#include "../online/FakeWebTransport.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_Popup_Ready.h"
#include "game/hud/U_Popup_Result.h"
#include "game/menus/U_Toast.h"
#include "game/netplay/PhotonWire.h"
#include "game/online/GPhotonManager.h"
#include "game/online/MyEventCode.h"
#include "game/online/U_Settings.h"
#include "game/online/records/J_MatchResult.h"
#include "game/online/records/J_MatchUserinfo.h"
#include "game/state/MatchLink.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace eng;

namespace {

class RecordingWire final : public PhotonWire {
public:
    struct Event {
        std::uint8_t code;
        svc::Value content;
        bool reliable;
    };
    bool logined = true, gameServer = true;
    std::optional<svc::RoomInfo> room;
    int actor = 1;
    std::vector<Event> events;
    std::vector<svc::Dict> requests;
    std::vector<svc::Table> joins;
    std::vector<std::string> lobbies;
    std::vector<svc::RoomOptions> creates;
    int closes = 0, disconnects = 0;

    bool IsLogined() const override { return logined; }
    bool InMasterServer() const override { return logined && !gameServer; }
    bool InGameServer() const override { return logined && gameServer; }
    bool LobbyJoinFailed() const override { return false; }
    const svc::RoomInfo* Room() const override { return room ? &*room : nullptr; }
    int LocalActorNumber() const override { return actor; }
    double serverTime = 100;
    double ServerTime() const override { return serverTime; }
    void SetHeartbeat(bool) override {}
    bool SendOperation(const svc::Dict& Param, std::uint8_t OpCode) override {
        EXPECT_EQ(OpCode, 100);
        requests.push_back(Param);
        return true;
    }
    void SendRaiseEvent(std::uint8_t EvtCode, const svc::Value& Content, svc::proto::Receivers Group,
                        bool Reliable) override {
        EXPECT_EQ(Group, svc::proto::Receivers::Others);
        events.push_back({EvtCode, Content, Reliable});
    }
    bool JoinRandomRoom(const svc::Table& Expected, int MaxPlayers, svc::proto::MatchMode Mode,
                        const std::string& Lobby, svc::proto::LobbyType Type) override {
        EXPECT_EQ(MaxPlayers, 2);
        EXPECT_EQ(Mode, svc::proto::MatchMode::FillRoom);
        EXPECT_EQ(Type, svc::proto::LobbyType::SqlLobby);
        joins.push_back(Expected);
        lobbies.push_back(Lobby);
        return true;
    }
    bool CreateRoom(const svc::RoomOptions& Options, const std::string& Lobby,
                    svc::proto::LobbyType Type) override {
        EXPECT_EQ(Type, svc::proto::LobbyType::SqlLobby);
        creates.push_back(Options);
        lobbies.push_back(Lobby);
        return true;
    }
    void CloseRoom() override { ++closes; }
    void Disconnect(std::function<void()>) override { ++disconnects; }

    // The events of one code, oldest first.
    std::vector<const Event*> Sent(MyEventCode code) const {
        std::vector<const Event*> out;
        for (const Event& e : events)
            if (e.code == ToByte(code)) out.push_back(&e);
        return out;
    }
    // The requests of one code (key 0), oldest first.
    std::vector<const svc::Dict*> Asked(MyEventCode code) const {
        std::vector<const svc::Dict*> out;
        for (const svc::Dict& d : requests)
            if (d.Integer(0) == ToByte(code)) out.push_back(&d);
        return out;
    }
};

class MatchSide : public testing::Test {
protected:
    void Open(GameType type = GameType::PRACTICE_WORLD_LARGE_CUSHION3) {
        d = std::make_unique<PracticeDriver>(PracticeDriver::Options::For(type, 7));
        ASSERT_TRUE(d->Start()) << d->error();
        PhotonWire::Install(&wire);
        photon = U_Photon::S();
        ASSERT_NE(photon, nullptr);
        photon->m_GameID = "me";
        state = d->state();
    }
    void TearDown() override {
        if (d) {
            d->MakeCurrent();
            PhotonWire::Install(nullptr);
        }
        GPhotonManager::SetTransportFactory({});
    }
    // A started match between "me" and "other" on the plates, "me" striking.
    void StartMatch() {
        state->m_NetworkGamePlaying = true;
        state->m_MatchStart = true;
        state->m_SingleGame = false;
        state->m_MyTurn = true;
        U_HUD* hud = U_HUD::S();
        hud->UpdateUserInfo(0, "me", "Me", "kr", "0");
        hud->UpdateUserInfo(1, "other", "Other", "jp", "0");
    }
    void Server(MyEventCode code, const std::string& json, int sender = 0) {
        photon->CallbackGameEvent(ToByte(code), svc::Value(json), sender);
    }
    void Player(MyEventCode code, const svc::Dict& content) {
        photon->CallbackGameEvent(ToByte(code), svc::Value(content), 2);
    }
    // The other device's final table (LAST_BALL_POSITION): every ball where it lies here, the
    // first one moved to (5, 2) when `moveFirst`.
    static svc::Dict OtherDevicesTable(bool moveFirst) {
        const T_BallPosition* rack = T_BallPosition::S();
        svc::Dict table;
        for (std::size_t i = 0; i < rack->m_Balls.size(); ++i) {
            const Vector3 p = rack->m_Balls[i]->Body()->position();
            table.Set(static_cast<std::uint8_t>(i), moveFirst && i == 0 ? Vector3{5, p.y, 2} : p);
        }
        return table;
    }
    static std::string TwoPlayers() {
        J_MatchUserinfo info;
        info.m_Info.resize(2);
        info.m_Info[0].ID = "me";
        info.m_Info[1].ID = "other";
        return info.ToJSON();
    }

    practice_test::QuietLog quiet;
    std::unique_ptr<PracticeDriver> d;
    RecordingWire wire;
    U_Photon* photon = nullptr;
    U_State* state = nullptr;
};

TEST_F(MatchSide, TheTableTalksThroughTheOnlineClient) {
    Open();
    EXPECT_EQ(MatchLink::Get().GetPlayerName(), "me") << "U_Photon installs its link while it lives";
    MatchLink::Get().Send_Chat(3);
    ASSERT_EQ(wire.Sent(MyEventCode::CHAT).size(), 1u);
    EXPECT_EQ(wire.Sent(MyEventCode::CHAT)[0]->content.As<svc::Dict>()->Integer(0), 3);
}

TEST_F(MatchSide, RoomsAreFoundByTheMatchsExactText) {
    Open();
    struct Case {
        const char* what;
        int winPoint;
        const char* password;
    } cases[] = {
        {"open, 20 points", 20, ""},
        {"open, 25 points", 25, ""},
        {"private 1234", 20, "1234"},
        {"private 12345", 20, "12345"},
        {"a quote in the password", 20, "a'b"},
    };
    std::vector<std::string> texts;
    for (const Case& c : cases) {
        photon->m_GameType.SetPrivate(3, c.password, c.winPoint);
        if (!*c.password) photon->m_GameType.SetFriendly(3, c.winPoint);
        photon->m_GameType.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
        photon->JoinRandomRoom();
        ASSERT_EQ(wire.joins.size(), texts.size() + 1) << c.what;
        const std::string* c0 = wire.joins.back().String("C0");
        ASSERT_NE(c0, nullptr) << c.what;
        EXPECT_EQ(wire.joins.back().Size(), 1u) << c.what;
        EXPECT_EQ(*c0, photon->m_GameType.ToJSON()) << c.what << ": the filter is the text itself";
        for (const std::string& earlier : texts)
            EXPECT_NE(*c0, earlier) << c.what;
        texts.push_back(*c0);
        EXPECT_EQ(wire.lobbies.back(), "Ranking2");
    }
    EXPECT_EQ(wire.disconnects, 0);

    // No fitting room: one is created with the same text as its only lobby property.
    photon->OnJoinRandomFailed(32760, "no match found");
    ASSERT_EQ(wire.creates.size(), 1u);
    const svc::RoomOptions& room = wire.creates[0];
    EXPECT_EQ(room.MaxPlayers, 2);
    EXPECT_TRUE(room.IsOpen && room.IsVisible && room.PublishUserId);
    ASSERT_NE(room.CustomRoomProperties.String("C0"), nullptr);
    EXPECT_EQ(*room.CustomRoomProperties.String("C0"), photon->m_GameType.ToJSON());
    EXPECT_EQ(room.CustomRoomPropertiesForLobby, std::vector<std::string>{"C0"});
    EXPECT_EQ(wire.lobbies.back(), "Ranking2");

    // Signed out: nothing is created; the client reconnects and creates again.
    wire.logined = false;
    photon->CreateRoom(2);
    EXPECT_EQ(wire.creates.size(), 1u);
    EXPECT_EQ(wire.disconnects, 1);
}

TEST_F(MatchSide, RoomWaitsAreHeldToOneMinute) {
    Open();
    // Without remote settings: private rooms wait 1 to 3 s, open ones 10 to 15 s.
    EXPECT_FLOAT_EQ(U_Photon::DrawRoomWait(true, 0), 1);
    EXPECT_FLOAT_EQ(U_Photon::DrawRoomWait(true, 1), 3);
    EXPECT_FLOAT_EQ(U_Photon::DrawRoomWait(false, 0), 10);
    EXPECT_FLOAT_EQ(U_Photon::DrawRoomWait(false, 1), 15);
    // Settings beyond a minute wait a minute.
    FakeWebTransport::Script script;
    d->world().CreateObject("U_Settings")->AddComponentWith<U_Settings>([&](U_Settings& s) {
        s.m_Web = std::make_unique<WebClient>(std::make_unique<FakeWebTransport>(script));
    });
    U_Settings::S()->m_Info = J_Settings{};
    U_Settings::S()->m_Info->RoomWaitMin2 = 90;
    U_Settings::S()->m_Info->RoomWaitMax2 = 300;
    EXPECT_FLOAT_EQ(U_Photon::DrawRoomWait(false, 0), 60);
    EXPECT_FLOAT_EQ(U_Photon::DrawRoomWait(false, 1), 60);
}

TEST_F(MatchSide, AnEmptyRoomIsGivenUpAtItsDeadline) {
    Open();
    photon->m_GameType.SetPrivate(3, "77", 20); // waits 1 to 3 s
    svc::RoomInfo room;
    room.Players[1] = svc::Player{1, "me", "Me", false};
    wire.room = room;
    photon->OnJoinedRoom();
    ASSERT_EQ(wire.Asked(MyEventCode::MATCH_USERINFO).size(), 1u) << "asked at once on joining";
    d->Frames(50); // 0.83 s: below any wait
    EXPECT_EQ(wire.closes, 0);
    d->RunUntil([&] { return wire.closes > 0; }, 3.5f);
    EXPECT_EQ(wire.closes, 1) << "the room is closed once its wait is over";
    EXPECT_EQ(wire.disconnects, 0) << "a late start still has 2 s";
    d->RunUntil([&] { return wire.disconnects > 0; }, 2.5f);
    EXPECT_EQ(wire.disconnects, 1) << "then the search starts over";
    EXPECT_FALSE(photon->m_IE_Rematch.valid());
}

// A connection that never answers: the manager's own connect attempts stay pending, so
// only the match side's calls on the wire happen.
struct SilentTransport final : svc::Transport {
    void Connect(const std::string&) override {}
    void Send(std::string) override {}
    void Close() override {}
    void Poll(std::vector<svc::TransportEvent>&) override {}
};

TEST_F(MatchSide, ANewSearchEndsTheRoomWait) {
    GPhotonManager::SetTransportFactory([] { return std::make_unique<SilentTransport>(); });
    Open();
    struct Case {
        const char* what;
        bool matchFailed;
        int disconnects; // the one new search's own, if it disconnects
    } cases[] = {
        {"the other player left before the start", false, 1},
        {"the server called the start off before the ready popup", true, 0},
    };
    for (const Case& c : cases) {
        wire.disconnects = 0;
        wire.logined = wire.gameServer = true;
        state->m_NetworkGamePlaying = true;
        state->m_MatchStart = false;
        photon->m_GameType.SetFriendly(3, 20);
        svc::RoomInfo room;
        room.Players[1] = svc::Player{1, "me", "Me", false};
        room.Players[2] = svc::Player{2, "other", "Other", false};
        wire.room = room;
        photon->OnJoinedRoom();
        d->Frames(2); // the room wait sees the other player and waits for the ready popup
        ASSERT_TRUE(photon->m_IE_Rematch.valid()) << c.what;
        if (c.matchFailed)
            Server(MyEventCode::MATCH_FAILED, "");
        else
            photon->OnPlayerLeftRoom(svc::Player{2, "other", "Other", false}, false);
        // Out of the room and back on the master server, searching again.
        wire.room.reset();
        wire.gameServer = false;
        d->RunUntil([] { return false; }, 8);
        EXPECT_EQ(wire.disconnects, c.disconnects) << c.what << ": one search, not two";
        EXPECT_FALSE(photon->m_IE_Rematch.valid()) << c.what;
    }
}

TEST_F(MatchSide, TheFourBallBreakerThrowsTheBallsAtTheStart) {
    Open(GameType::PRACTICE_KOR_MEDIUM_BALL4);
    state->m_NetworkGamePlaying = true;
    J_MatchStart start;
    start.Add(1, "me", "");
    start.Add(2, "other", "");
    Server(MyEventCode::MATCH_START, start.ToJSON());
    EXPECT_TRUE(state->m_MatchStart);
    EXPECT_TRUE(state->m_MyTurn && state->m_MyWhiteBall) << "the first entry breaks";
    EXPECT_FALSE(state->m_CanShot) << "not before the balls are thrown";
    EXPECT_EQ(state->m_TurnCount, 0);
    ASSERT_EQ(wire.Sent(MyEventCode::LAST_BALL_POSITION).size(), 1u) << "the table as it stands goes first";
    EXPECT_TRUE(wire.Sent(MyEventCode::BALL4_THROW).empty());
    d->RunUntil([&] { return !wire.Sent(MyEventCode::BALL4_THROW).empty(); }, 1.5f);
    ASSERT_EQ(wire.Sent(MyEventCode::BALL4_THROW).size(), 1u) << "a second later, the throw";
    const svc::Dict throwing = *wire.Sent(MyEventCode::BALL4_THROW)[0]->content.As<svc::Dict>();
    EXPECT_EQ(throwing.Size(), 8u) << "a position and a velocity for each of the four balls";
    EXPECT_GT(throwing.Find(1)->As<Vector3>()->Magnitude(), 1) << "the balls are thrown";
    // The breaker strikes once the thrown balls are at rest and the throw is closed; a stroke
    // while they roll would be swept away by them and never judged.
    d->Frames(2);
    EXPECT_FALSE(state->m_CanShot) << "not while the balls roll";
    EXPECT_TRUE(d->RunUntil([&] { return state->m_CanShot; }, 20));
    EXPECT_EQ(state->m_Ball4_Throw, U_State::BALL4_THROW::NONE);
    EXPECT_TRUE(T_BallPosition::S()->IsBallStoped());

    // The other device takes the throw and replays it.
    state->m_MyTurn = false;
    state->m_Ball4_Throw = U_State::BALL4_THROW::NONE;
    Player(MyEventCode::BALL4_THROW, throwing);
    EXPECT_EQ(state->m_Ball4_Throw, U_State::BALL4_THROW::RESET);
    EXPECT_TRUE(state->m_StrokeReady);
    EXPECT_NEAR(T_BallPosition::S()->m_Balls[2]->Body()->position().x, throwing.Find(4)->As<Vector3>()->x,
                1e-5);

    // A start with one player is refused (and the way back to the menu begins).
    state->m_MatchStart = false;
    J_MatchStart lone;
    lone.Add(1, "me", "");
    Server(MyEventCode::MATCH_START, lone.ToJSON());
    EXPECT_FALSE(state->m_MatchStart);
    EXPECT_EQ(quiet.capture.Count("Player Count < 2", LogLevel::Error), 1);
}

TEST_F(MatchSide, AShotForAnotherTurnIsDropped) {
    Open();
    StartMatch();
    state->m_MyTurn = false;
    state->m_TurnCount = 4;
    auto shot = [](int turn) {
        return svc::Dict{{0, svc::Value(90.0f)},
                         {1, svc::Value(Vector2{0, 0})},
                         {2, svc::Value(0.5f)},
                         {3, svc::Value(0.5f)},
                         {4, svc::Value(static_cast<std::int32_t>(turn))},
                         {5, svc::Value(0.005f)},
                         {6, svc::Value(std::uint8_t{10})},
                         {7, svc::Value(Vector3{1, 0, 0})},
                         {8, svc::Value(Vector3{2, 0, 0})}};
    };
    Player(MyEventCode::SHOT, shot(3)); // the turn before: its TURN_NEXT has come already
    EXPECT_EQ(quiet.capture.Count("TurnCount Error", LogLevel::Warning), 1);
    EXPECT_FALSE(state->m_ReadyBallReplay);
    Player(MyEventCode::SHOT, shot(5)); // ahead of the TURN_NEXT that announces it
    EXPECT_EQ(quiet.capture.Count("TurnCount Error", LogLevel::Warning), 2);
    EXPECT_FALSE(state->m_ReadyBallReplay);
    Player(MyEventCode::SHOT, shot(4));
    EXPECT_TRUE(state->m_ReadyBallReplay) << "the shot of this turn is replayed";
}

TEST_F(MatchSide, APocketedBallTravelsBelowTheTableAndIsHidden) {
    Open();
    StartMatch();
    T_BallPosition* rack = T_BallPosition::S();
    ASSERT_EQ(rack->m_Balls.size(), 3u);
    U_Ball* gone = rack->m_Balls[1];
    const Vector3 at = gone->transform()->position();
    gone->gameObject()->SetActive(false);
    photon->Send_LastBallPosition();
    ASSERT_EQ(wire.Sent(MyEventCode::LAST_BALL_POSITION).size(), 1u);
    const svc::Dict sent = *wire.Sent(MyEventCode::LAST_BALL_POSITION)[0]->content.As<svc::Dict>();
    ASSERT_EQ(sent.Size(), 3u);
    const Vector3 p1 = *sent.Find(1)->As<Vector3>();
    EXPECT_FLOAT_EQ(p1.y, -1000);
    EXPECT_FLOAT_EQ(p1.x, at.x);
    EXPECT_FLOAT_EQ(p1.z, at.z);
    EXPECT_GT(sent.Find(0)->As<Vector3>()->y, -1);

    // The receiving table: the ball comes back and goes again, and the others move there.
    gone->gameObject()->SetActive(true);
    svc::Dict moved = sent;
    moved.Set(0, Vector3{3, 0.3f, 2});
    state->m_StrokeReady = false;
    state->m_ReadyBallReplay = true;
    Player(MyEventCode::LAST_BALL_POSITION, moved);
    EXPECT_FALSE(gone->IsActive());
    EXPECT_TRUE(rack->m_Balls[0]->IsActive());
    EXPECT_NEAR(rack->m_Balls[0]->Body()->position().x, 3, 1e-5);
    EXPECT_TRUE(state->m_StrokeReady);
    EXPECT_FALSE(state->m_ReadyBallReplay);
}

TEST_F(MatchSide, APocketedEightBallCueBallTravelsOnTheCentreSpot) {
    Open(GameType::PRACTICE_BALL8);
    StartMatch();
    T_BallPosition* rack = T_BallPosition::S();
    ASSERT_EQ(rack->m_Balls.size(), 16u);
    U_Ball* cue = rack->m_Balls[15];
    ASSERT_EQ(cue->m_BallNumber, 16);
    cue->gameObject()->SetActive(false);
    rack->m_Balls[3]->gameObject()->SetActive(false);
    photon->Send_LastBallPosition();
    ASSERT_EQ(wire.Sent(MyEventCode::LAST_BALL_POSITION).size(), 1u);
    const svc::Dict& sent = *wire.Sent(MyEventCode::LAST_BALL_POSITION)[0]->content.As<svc::Dict>();
    const Vector3 centre = D_MapBox::S()->GetCenterSpot();
    EXPECT_EQ(*sent.Find(15)->As<Vector3>(), centre) << "the cue ball comes back on the table";
    EXPECT_FLOAT_EQ(sent.Find(3)->As<Vector3>()->y, -1000) << "an object ball stays down";
}

TEST_F(MatchSide, TheOtherDevicesStrokeStartsFromItsTableAtRest) {
    Open(GameType::PRACTICE_BALL8);
    StartMatch();
    T_BallPosition* rack = T_BallPosition::S();
    U_Ball* cue = rack->m_Balls[15];
    // The final positions: kept asleep where they were sent, on both devices.
    photon->Send_LastBallPosition();
    for (const auto& b : rack->m_Balls)
        EXPECT_TRUE(b->Body()->IsSleeping()) << "sender, ball " << b->m_BallNumber;
    svc::Dict table = *wire.Sent(MyEventCode::LAST_BALL_POSITION)[0]->content.As<svc::Dict>();
    for (const auto& b : rack->m_Balls)
        b->Body()->WakeUp();
    Player(MyEventCode::LAST_BALL_POSITION, table);
    for (const auto& b : rack->m_Balls)
        EXPECT_TRUE(b->Body()->IsSleeping()) << "receiver, ball " << b->m_BallNumber;

    // The other player places the cue ball and strikes before this device's glide is there.
    state->m_MyTurn = false;
    state->m_TurnCount = 2;
    U_HUD::S()->SetBallMove_Ball8(true);
    const Vector3 placed{-7.25f, cue->Body()->position().y, 1.5f};
    Player(MyEventCode::BALLMOVE, svc::Dict{{0, svc::Value(placed)}});
    d->Frames(1); // one frame of the glide
    ASSERT_NE(cue->Body()->position(), placed);
    Player(MyEventCode::SHOT, svc::Dict{{0, svc::Value(90.0f)},
                                        {1, svc::Value(Vector2{0, 0})},
                                        {2, svc::Value(0.5f)},
                                        {3, svc::Value(0.5f)},
                                        {4, svc::Value(std::int32_t{2})},
                                        {5, svc::Value(0.0028f)},
                                        {6, svc::Value(std::uint8_t{1})},
                                        {7, svc::Value(Vector3{1, 0, 0})},
                                        {8, svc::Value(Vector3{2, 0, 0})}});
    EXPECT_TRUE(state->m_ReadyBallReplay);
    EXPECT_EQ(cue->Body()->position(), placed);
    EXPECT_EQ(cue->transform()->position(), placed);
    EXPECT_FALSE(U_Ball8::S()->m_BallMove_Ball8);
}

TEST_F(MatchSide, TheResultWinsOverTheReadyPopup) {
    Open();
    state->m_NetworkGamePlaying = true;
    Server(MyEventCode::MATCH_USERINFO, TwoPlayers());
    U_Popup_Ready* ready = U_Popup_Ready::S();
    ASSERT_TRUE(ready->IsShow());
    J_MatchResult result;
    result.m_Info.resize(2);
    result.m_Info[0].ID = "me";
    result.m_Info[1].ID = "other";
    result.m_Info[1].MatchRank = 1;
    result.m_Info[1].Giveup = true;
    Server(MyEventCode::MATCH_RESULT, result.ToJSON(), 2); // a player cannot end the match
    EXPECT_TRUE(ready->IsShow());
    Server(MyEventCode::MATCH_RESULT, result.ToJSON());
    EXPECT_FALSE(ready->m_Show);
    EXPECT_FALSE(state->m_MatchStart);
    U_Popup_Result* popup = U_Popup_Result::S();
    d->RunUntil([&] { return popup->m_Show; }, 10);
    EXPECT_TRUE(popup->m_Show);
}

TEST_F(MatchSide, FourBallShowsTenTimesTheServersPoints) {
    Open(GameType::PRACTICE_KOR_MEDIUM_BALL4);
    StartMatch();
    state->m_Ball4_Point = 2;
    J_TurnNext next;
    next.ID = "other";
    next.Inning = 3;
    next.TurnCount = 5;
    next.WhiteBall = false;
    next.m_Info = {{.ID = "me", .Points = 3, .Hightrun = 2, .WinPoint = 8},
                   {.ID = "other", .Points = 1, .Hightrun = 1, .WinPoint = 8}};
    Server(MyEventCode::TURN_NEXT, next.ToJSON());
    d->RunUntil([&] { return !wire.Sent(MyEventCode::LAST_BALL_POSITION).empty(); }, 5);
    U_HUD* hud = U_HUD::S();
    EXPECT_EQ(hud->GetTop("me")->m_Points->text(), "30/80");
    EXPECT_EQ(hud->GetTop("me")->m_PointsValue, 30);
    EXPECT_EQ(hud->GetTop("other")->m_Points->text(), "10/80");
    EXPECT_EQ(hud->GetTV("me")->m_Points->text(), "30");
    EXPECT_EQ(photon->m_GameType.m_WinPoint, 80);
    EXPECT_EQ(state->m_TurnCount, 5);
    EXPECT_FALSE(state->m_MyTurn);
    EXPECT_FALSE(state->m_CanShot);
    EXPECT_EQ(state->m_Ball4_Point, 0) << "the run ends with the turn";
    EXPECT_EQ(wire.Sent(MyEventCode::LAST_BALL_POSITION).size(), 1u) << "the striker sends its final table";
}

TEST_F(MatchSide, TheTurnComesWithItsNotices) {
    Open();
    StartMatch();
    state->m_MyTurn = false;
    state->m_CanShot = false;
    J_TurnNext next;
    next.ID = "me";
    next.Inning = 9;
    next.TurnCount = 12;
    next.WhiteBall = true;
    next.EqualizingInning = true;
    next.m_Info = {{.ID = "other", .Points = 20, .WinPoint = 20}, {.ID = "me", .Points = 18, .WinPoint = 20}};
    Server(MyEventCode::TURN_NEXT, next.ToJSON());
    U_Toast* toast = U_Toast::S();
    std::vector<std::string> shown;
    d->RunUntil(
        [&] {
            if (toast->IsShow() && (shown.empty() || shown.back() != toast->m_Msg->text()))
                shown.push_back(toast->m_Msg->text());
            return shown.size() == 2 && !toast->IsShow();
        },
        12);
    EXPECT_EQ(shown, (std::vector<std::string>{Localization::Get("EQUALIZING_INNING"),
                                               Localization::Get("YOUR_TURN")}))
        << "one toast after the other";
    EXPECT_TRUE(state->m_MyTurn);
    EXPECT_FALSE(state->m_CanShot) << "the other device's table is still to come";
    EXPECT_TRUE(state->m_EqualizingInning);
    EXPECT_EQ(state->m_TurnCount, 12);
    EXPECT_TRUE(wire.Sent(MyEventCode::LAST_BALL_POSITION).empty()) << "the other device struck";
    EXPECT_EQ(U_HUD::S()->GetTop("me")->m_Points->text(), "18/20");
}

TEST_F(MatchSide, ATurnFromTheOtherDeviceStartsFromItsTable) {
    // The other device sends its final table once it has the server's next turn, so it comes
    // after that turn here; a stroke played before it would be stopped in flight by its snap
    // and never reported.
    Open();
    StartMatch();
    state->m_MyTurn = false;
    state->m_CanShot = false;
    state->m_TurnCount = 3;
    T_BallPosition* rack = T_BallPosition::S();
    J_TurnNext next;
    next.ID = "me";
    next.Inning = 2;
    next.TurnCount = 4;
    next.WhiteBall = true;
    next.m_Info = {{.ID = "me", .Points = 0, .WinPoint = 20}, {.ID = "other", .Points = 1, .WinPoint = 20}};
    Server(MyEventCode::TURN_NEXT, next.ToJSON());
    d->Frames(30);
    EXPECT_TRUE(state->m_MyTurn);
    EXPECT_FALSE(state->m_CanShot);
    U_HUD::S()->Clicked_Shot();
    d->Frames(5);
    EXPECT_TRUE(rack->IsBallStoped()) << "the shot button does nothing yet";
    Player(MyEventCode::LAST_BALL_POSITION, OtherDevicesTable(true));
    EXPECT_TRUE(state->m_CanShot);
    EXPECT_NEAR(rack->m_Balls[0]->Body()->position().x, 5, 1e-5);
    // A turn this device keeps starts from its own table: it sends it and plays on.
    next.TurnCount = 5;
    next.m_Info[0].Points = 1;
    Server(MyEventCode::TURN_NEXT, next.ToJSON());
    d->Frames(30);
    EXPECT_TRUE(state->m_CanShot);
    EXPECT_EQ(wire.Sent(MyEventCode::LAST_BALL_POSITION).size(), 1u);
}

TEST_F(MatchSide, TheLastTurnMessageOpensNoStroke) {
    // The server's last TURN_NEXT (End) names a next striker like any other, but the match is
    // closed: a stroke played before its MATCH_RESULT came would be dropped unjudged.
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "the turn stays here" : "the turn comes from the other device");
        Open();
        StartMatch();
        state->m_MyTurn = keeps;
        state->m_CanShot = false;
        state->m_TurnCount = 7;
        J_TurnNext next;
        next.ID = "me";
        next.Inning = 4;
        next.TurnCount = 8;
        next.WhiteBall = true;
        next.End = true;
        next.m_Info = {{.ID = "me", .Points = 8, .WinPoint = 8}, {.ID = "other", .Points = 3, .WinPoint = 8}};
        Server(MyEventCode::TURN_NEXT, next.ToJSON());
        d->Frames(30);
        if (!keeps) {
            Player(MyEventCode::LAST_BALL_POSITION, OtherDevicesTable(false));
            d->Frames(5);
        }
        EXPECT_TRUE(state->m_MyTurn);
        EXPECT_EQ(state->m_TurnCount, 8);
        EXPECT_FALSE(state->m_CanShot);
        // The next match's start opens strokes again.
        J_MatchStart start;
        start.Add(1, "me", "");
        start.Add(2, "other", "");
        Server(MyEventCode::MATCH_START, start.ToJSON());
        EXPECT_TRUE(state->m_CanShot);
    }
}

TEST_F(MatchSide, ATurnIsPlayedOnceItsTableIsSetUp) {
    // The equalizing inning comes to this device with two notices, one after the other, and
    // starts from the start positions put there after them. The other device's final table
    // arriving meanwhile does not open the stroke: it would be swept away by the start
    // positions.
    Open();
    StartMatch();
    state->m_MyTurn = false;
    state->m_CanShot = false;
    state->m_TurnCount = 11;
    T_BallPosition* rack = T_BallPosition::S();
    J_TurnNext next;
    next.ID = "me";
    next.Inning = 9;
    next.TurnCount = 12;
    next.WhiteBall = true;
    next.EqualizingInning = true;
    next.m_Info = {{.ID = "other", .Points = 20, .WinPoint = 20}, {.ID = "me", .Points = 18, .WinPoint = 20}};
    Server(MyEventCode::TURN_NEXT, next.ToJSON());
    d->Frames(2);
    ASSERT_TRUE(U_Toast::IsShow()) << "the first notice";
    Player(MyEventCode::LAST_BALL_POSITION, OtherDevicesTable(true));
    EXPECT_FALSE(state->m_CanShot) << "not during the notices";
    U_HUD::S()->Clicked_Shot();
    d->Frames(5);
    EXPECT_TRUE(rack->IsBallStoped()) << "the shot button does nothing yet";
    ASSERT_TRUE(d->RunUntil([&] { return state->m_CanShot; }, 12));
    EXPECT_TRUE(state->m_EqualizingInning);
    EXPECT_NE(rack->m_Balls[0]->Body()->position().x, 5) << "the start positions came first";
    EXPECT_TRUE(rack->IsBallStoped());
}

TEST_F(MatchSide, AnOpponentWhoDropsIsWaitedFor) {
    Open();
    struct Case {
        const char* what;
        bool started, isPrivate;
        int disconnects;
    } cases[] = {
        {"left before the start", false, false, 1},
        {"left a private room before the start", false, true, 0},
        {"dropped during the match", true, false, 0},
    };
    for (const Case& c : cases) {
        wire.disconnects = 0;
        state->m_NetworkGamePlaying = true;
        state->m_MatchStart = c.started;
        if (c.isPrivate)
            photon->m_GameType.SetPrivate(3, "9", 20);
        else
            photon->m_GameType.SetFriendly(3, 20);
        photon->OnPlayerLeftRoom(svc::Player{2, "other", "Other", c.started}, c.started);
        EXPECT_EQ(wire.disconnects, c.disconnects) << c.what;
    }
    // During the match, on this player's turn with 20 s of 30 left, the server says the other
    // player is away: the shot clock stands still with the server's until they are back.
    StartMatch();
    photon->m_GameType.m_MaxShotTime = 30;
    U_HUD* hud = U_HUD::S();
    hud->SetTurnLine("me", 2); // the clock starts at the wire's server time, 100
    wire.serverTime = 110;
    Server(MyEventCode::USER_CONNECTION_STATE, R"({"Inactive":true,"Rejoin":false})");
    EXPECT_TRUE(photon->m_OpponentInactive);
    EXPECT_TRUE(hud->m_Waiting->activeSelf());
    for (int i = 0; i < 600; ++i) { // a minute away
        wire.serverTime += 0.1;
        d->Frames(1);
    }
    EXPECT_TRUE(state->m_MatchStart) << "nothing is given up";
    EXPECT_TRUE(wire.Sent(MyEventCode::TIMEOUT).empty()) << "the clock stood still";
    EXPECT_EQ(hud->m_ShotTimeTop->text(), "20");
    Server(MyEventCode::USER_CONNECTION_STATE, R"({"Inactive":false,"Rejoin":true})");
    EXPECT_FALSE(photon->m_OpponentInactive);
    EXPECT_FALSE(hud->m_Waiting->activeSelf());
    d->Frames(1);
    EXPECT_EQ(hud->m_ShotTimeTop->text(), "30") << "and starts again in full";
}

TEST_F(MatchSide, ARejoinedMatchGoesOnWhereItStood) {
    Open();
    StartMatch();
    state->m_TurnCount = 7;
    photon->m_MatchStart.Add(1, "me", "");
    photon->m_MatchStart.Add(2, "other", "");
    T_BallPosition* rack = T_BallPosition::S();
    practice_test::PlaceBall(rack->m_Balls[0], 5, 2);
    photon->OnJoinedRoom(); // the connection manager's rejoin, mid-match
    EXPECT_TRUE(wire.Asked(MyEventCode::MATCH_USERINFO).empty());
    EXPECT_FALSE(photon->m_IE_Rematch.valid()) << "no room wait: the match is running";
    // What the server sends a rejoined player.
    Server(MyEventCode::MATCH_USERINFO, TwoPlayers());
    EXPECT_FALSE(U_Popup_Ready::S()->IsShow()) << "the start handshake is not run again";
    J_MatchStart start;
    start.Add(1, "me", "");
    start.Add(2, "other", "");
    Server(MyEventCode::MATCH_START, start.ToJSON());
    EXPECT_NEAR(rack->m_Balls[0]->Body()->position().x, 5, 1e-5) << "the table is not racked again";
    EXPECT_EQ(state->m_TurnCount, 7);
    J_TurnNext next;
    next.ID = "other";
    next.Inning = 4;
    next.TurnCount = 8;
    next.m_Info = {{.ID = "me", .Points = 4, .WinPoint = 20}, {.ID = "other", .Points = 6, .WinPoint = 20}};
    Server(MyEventCode::TURN_NEXT, next.ToJSON());
    d->Frames(10);
    EXPECT_EQ(state->m_TurnCount, 8);
    EXPECT_FALSE(state->m_MyTurn);
    EXPECT_EQ(U_HUD::S()->GetTop("other")->m_Points->text(), "6/20");
    EXPECT_TRUE(wire.Sent(MyEventCode::LAST_BALL_POSITION).empty()) << "a restored turn has no table to send";
    EXPECT_FALSE(photon->m_Rejoining);
}

} // namespace
