// The connection manager over a scripted service: sign-in, the heartbeat's count and time-out,
// the reconnect to the lobby, the rejoin of the room, the disconnect task and its waits, the
// join-failure rule, and what reaches the wire. Frames run on the headless clock, so every
// wait is measured in simulated real time.
#include "game/online/GPhotonManager.h"

#include "engine/core/World.h"
#include "engine/platform/Headless.h"
#include "game/online/service/Codec.h"
#include "game/online/service/Protocol.h"
#include "game/online/service/Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace eng;
using STATE = GPhotonManager::STATE;
using svc::proto::Msg;

namespace {

constexpr std::uint8_t kHeartbeat = 30;

// One process that answers as the master and the game server both would, enough for the
// manager's course: sign-in, lobby, create or join a room (by way of the game server), rejoin,
// leave, custom operations and events. Every answer arrives at the client's next Poll.
struct FakeService {
    class Connection;

    int connects = 0;                // connections opened
    bool refuseConnects = false;     // a new connection closes at once
    bool ignoreClose = false;        // the client's close is never confirmed
    int answerHeartbeatsFrom = 1;    // only connections numbered from this one answer
    int answerEveryNth = 1;          // of those, every n-th heartbeat is answered
    std::int32_t rejoinFailCode = 0; // a rejoin on the game server fails with this code
    int heartbeats = 0;              // heartbeats received in all
    std::vector<svc::Dict> received;
    Connection* live = nullptr;

    int nextActor = 1;
    std::string roomName;
    int roomActor = 0;

    // The live connection drops without a close handshake.
    void Drop();
    int Count(Msg type) const {
        int n = 0;
        for (const svc::Dict& d : received)
            n += d.Integer(0) == static_cast<int>(type);
        return n;
    }
    const svc::Dict* Last(Msg type) const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->Integer(0) == static_cast<int>(type)) return &*it;
        return nullptr;
    }
};

class FakeService::Connection final : public svc::Transport {
public:
    explicit Connection(FakeService& s) : m_S(s) {}
    ~Connection() override {
        if (m_S.live == this) m_S.live = nullptr;
    }

    void Connect(const std::string& url) override {
        m_Number = ++m_S.connects;
        m_Url = url;
        if (m_S.refuseConnects) {
            Push(svc::TransportEvent::Kind::Closed, "connection refused");
            return;
        }
        m_S.live = this;
        Push(svc::TransportEvent::Kind::Opened, {});
    }
    void Send(std::string frame) override {
        if (m_Closed) return;
        svc::DecodeResult r = svc::Decode(frame);
        ASSERT_TRUE(r.value) << r.error;
        const svc::Dict* msg = r.value->As<svc::Dict>();
        ASSERT_NE(msg, nullptr);
        m_S.received.push_back(*msg);
        Answer(*msg);
    }
    void Close() override {
        if (m_S.ignoreClose || m_Closed) return;
        Lose("closed by the client");
    }
    void Poll(std::vector<svc::TransportEvent>& out) override {
        for (auto& e : m_Inbox)
            out.push_back(std::move(e));
        m_Inbox.clear();
    }
    void Lose(const std::string& why) {
        m_Closed = true;
        if (m_S.live == this) m_S.live = nullptr;
        Push(svc::TransportEvent::Kind::Closed, why);
    }

private:
    void Push(svc::TransportEvent::Kind kind, std::string data) {
        m_Inbox.push_back({kind, std::move(data)});
    }
    void Reply(const svc::Dict& d) { Push(svc::TransportEvent::Kind::Frame, svc::Encode(svc::Value(d))); }
    static svc::Value Byte(Msg m) { return svc::Value(static_cast<std::uint8_t>(m)); }

    void Answer(const svc::Dict& msg) {
        auto type = static_cast<Msg>(*msg.Integer(0));
        switch (type) {
        case Msg::Authenticate:
            m_Role = static_cast<int>(msg.Integer(2).value_or(0));
            Reply(svc::Dict{{0, Byte(Msg::AuthResult)},
                            {1, svc::Value(true)},
                            {2, svc::Value(static_cast<std::uint8_t>(m_Role))},
                            {5, svc::Value("ticket")}});
            break;
        case Msg::JoinLobby:
            Reply(svc::Dict{{0, Byte(Msg::LobbyJoined)}, {1, svc::Value("")}});
            break;
        case Msg::CreateRoom:
        case Msg::JoinRoom: {
            std::string name = *msg.String(1);
            if (m_Role == 1) {
                Reply(svc::Dict{{0, Byte(Msg::GoToGameServer)},
                                {1, svc::Value(static_cast<std::uint8_t>(type))},
                                {2, svc::Value(name)},
                                {3, svc::Value("ws://game.test:1/")}});
                break;
            }
            bool rejoin = type == Msg::JoinRoom && msg.Bool(2).value_or(false);
            if (rejoin && m_S.rejoinFailCode != 0) {
                Reply(svc::Dict{{0, Byte(Msg::JoinFailed)},
                                {1, Byte(type)},
                                {2, svc::Value(m_S.rejoinFailCode)},
                                {3, svc::Value("refused")}});
                break;
            }
            if (!rejoin || m_S.roomActor == 0) m_S.roomActor = m_S.nextActor++;
            m_S.roomName = name;
            Reply(svc::Dict{{0, Byte(Msg::RoomJoined)},
                            {1, svc::Value(name)},
                            {2, svc::Value(static_cast<std::int32_t>(m_S.roomActor))},
                            {4, svc::Value(static_cast<std::int32_t>(m_S.roomActor))},
                            {6, svc::Value(static_cast<std::uint8_t>(2))}});
            break;
        }
        case Msg::LeaveRoom:
            Reply(svc::Dict{{0, Byte(Msg::RoomLeft)}});
            break;
        case Msg::Operation: {
            const svc::Dict* params = msg.Find(2) ? msg.Find(2)->As<svc::Dict>() : nullptr;
            if (params && params->Integer(0) == kHeartbeat) {
                ++m_S.heartbeats;
                ++m_Heartbeats;
                if (m_Number >= m_S.answerHeartbeatsFrom && m_Heartbeats % m_S.answerEveryNth == 0)
                    Reply(svc::Dict{{0, Byte(Msg::Event)},
                                    {1, svc::Value(kHeartbeat)},
                                    {3, svc::Value(static_cast<std::int32_t>(0))}});
            }
            break;
        }
        default:
            break;
        }
    }

    FakeService& m_S;
    std::vector<svc::TransportEvent> m_Inbox;
    std::string m_Url;
    int m_Number = 0;
    int m_Role = 0;
    int m_Heartbeats = 0;
    bool m_Closed = false;
};

void FakeService::Drop() {
    ASSERT_NE(live, nullptr);
    live->Lose("connection lost");
}

// A callback receiver added after the manager: what it sees of the manager's flags.
struct Target : svc::ServiceListener {
    GPhotonManager* m = nullptr;
    std::vector<std::string> seen;
    void OnJoinedLobby() override {
        seen.push_back(std::string("lobby logined=") + (m->m_Logined ? "1" : "0"));
    }
    void OnJoinedRoom() override { seen.push_back(std::string("room inroom=") + (m->m_InRoom ? "1" : "0")); }
    void OnDisconnected(const std::string&) override {
        seen.push_back(std::string("disconnected lobby=") +
                       std::to_string(static_cast<int>(m->m_OnJoinedLobby)));
    }
};

constexpr float kDt = 0.05f;

class GPhotonManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GPhotonManager::SetTransportFactory(
            [this] { return std::make_unique<FakeService::Connection>(service); });
        GameObject* holder = world.CreateObject("GPhotonManager");
        m = holder->AddComponent<GPhotonManager>();
        m->m_HeartbeatID = kHeartbeat;
        m->m_MasterAddress = "ws://master.test:1/";
    }
    void TearDown() override { GPhotonManager::SetTransportFactory({}); }

    bool RunUntil(const std::function<bool()>& done, float seconds = 2.0f) {
        return headless.RunUntil(done, seconds, kDt);
    }
    void SignIn() {
        ASSERT_TRUE(m->Login("guest1", "guest1", R"({"GameID":"guest1"})", "1"));
        ASSERT_TRUE(RunUntil([&] { return m->m_OnJoinedLobby == STATE::OK; }));
        m->m_Hearbeat = true;
    }
    void EnterRoom() {
        ASSERT_TRUE(m->Client().OpCreateRoom("room1", svc::RoomOptions{}, "Ranking2"));
        ASSERT_TRUE(RunUntil([&] { return m->m_InRoom; }));
    }
    // In a room, the game server goes silent; runs until the reconnect is over and returns the
    // actor number the client had in the room. One rejoin request, for the same room.
    int TimeOutInARoom() {
        SignIn();
        EnterRoom();
        const int actor = m->Client().LocalActorNumber();
        EXPECT_NE(actor, 0);
        EXPECT_EQ(service.Count(Msg::JoinRoom), 0);
        service.answerHeartbeatsFrom = service.connects + 1;
        EXPECT_TRUE(RunUntil([&] { return m->m_Event_Reconnecting; }, 8.0f));
        int seenCount = 0;
        EXPECT_TRUE(RunUntil(
            [&] {
                seenCount = std::max(seenCount, m->m_Event_ReconnectingCount);
                return !m->m_Event_Reconnecting;
            },
            8.0f));
        EXPECT_EQ(seenCount, 1);
        EXPECT_EQ(service.Count(Msg::JoinRoom), 1);
        const svc::Dict* rejoin = service.Last(Msg::JoinRoom);
        if (rejoin) {
            EXPECT_EQ(*rejoin->String(1), "room1");
            EXPECT_EQ(rejoin->Bool(2), true);
        } else {
            ADD_FAILURE() << "no rejoin request";
        }
        return actor;
    }
    // Runs `seconds` of frames and tells whether the manager was ever reconnecting meanwhile.
    bool EverReconnecting(float seconds) {
        bool ever = false;
        RunUntil(
            [&] {
                ever |= m->m_Event_Reconnecting;
                return false;
            },
            seconds);
        return ever;
    }

    World world;
    Headless headless{world};
    FakeService service;
    GPhotonManager* m = nullptr;
};

TEST_F(GPhotonManagerTest, SignInReachesTheLobbyWithTheGivenValues) {
    EXPECT_EQ(m->m_Log, AppSettings::isDebugBuild()); // forced off outside debug builds
    EXPECT_TRUE(m->IsDisconnected());
    EXPECT_FALSE(m->m_Hearbeat);

    Target target;
    target.m = m;
    m->AddSendMonoMessageTarget(&target);
    SignIn();
    const svc::Dict* auth = service.Last(Msg::Authenticate);
    ASSERT_NE(auth, nullptr);
    EXPECT_EQ(*auth->String(3), "guest1");
    EXPECT_EQ(*auth->String(4), R"({"GameID":"guest1"})");
    EXPECT_EQ(*auth->String(6), "guest1");
    EXPECT_EQ(*auth->String(7), "1");
    EXPECT_TRUE(m->m_Logined && m->InMasterServer() && m->IsConnected());
    EXPECT_FALSE(m->InGameServer() || m->IsDisconnected());

    // The manager hears the callbacks first: its flags are current for the targets.
    EnterRoom();
    EXPECT_TRUE(m->InGameServer());
    EXPECT_EQ(m->m_RoomName, "room1");
    EXPECT_EQ(m->m_OnJoinedRoom, STATE::OK);
    EXPECT_EQ(target.seen, (std::vector<std::string>{"lobby logined=1", "room inroom=1"}));
    m->RemoveSendMonoMessageTarget(&target);
}

TEST_F(GPhotonManagerTest, LoginWhileLoggedInIsRefusedAndChangesNothing) {
    SignIn();
    EnterRoom();
    const int connects = service.connects;
    EXPECT_FALSE(m->Login("other", "other", "{}", "1"));
    RunUntil([] { return false; }, 0.5f);
    EXPECT_EQ(service.connects, connects);
    EXPECT_TRUE(m->m_InRoom);
    EXPECT_EQ(m->m_RoomName, "room1");
    EXPECT_EQ(m->m_OnJoinedLobby, STATE::OK);
    EXPECT_EQ(m->m_OnJoinedRoom, STATE::OK);
    EXPECT_EQ(m->Client().Auth.UserId, "guest1");
}

TEST_F(GPhotonManagerTest, OperationsAndEventsGoOutOnlyWhenTheyCan) {
    svc::Dict request{{0, svc::Value(static_cast<std::uint8_t>(31))}};
    EXPECT_FALSE(m->SendOperation(request, 100)); // not connected: dropped
    EXPECT_EQ(service.Count(Msg::Operation), 0);

    SignIn();
    m->m_Hearbeat = false;
    EXPECT_TRUE(m->SendOperation(request, 100));
    const svc::Dict* op = service.Last(Msg::Operation);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Integer(1), 100);
    EXPECT_EQ(*op->Find(2), svc::Value(request));

    // Too big for one frame: the argument error is reported as false.
    svc::Dict huge{{0, svc::Value(static_cast<std::uint8_t>(31))}, {1, svc::Value(std::string(70000, 'x'))}};
    EXPECT_FALSE(m->SendOperation(huge, 100));
    EXPECT_EQ(service.Count(Msg::Operation), 1);

    // Events only inside a room.
    m->SendRaiseEvent(5, svc::Value(1), svc::proto::Receivers::Others, true);
    EXPECT_EQ(service.Count(Msg::RaiseEvent), 0);
    EnterRoom();
    m->SendRaiseEvent(5, svc::Value(1), svc::proto::Receivers::MasterClient, false);
    const svc::Dict* ev = service.Last(Msg::RaiseEvent);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->Integer(1), 5);
    EXPECT_EQ(ev->Integer(3), static_cast<int>(svc::proto::Receivers::MasterClient));
    EXPECT_EQ(ev->Bool(4), false);
}

TEST_F(GPhotonManagerTest, TwoMissedHeartbeatsThenAnAnswerNeverTimeOut) {
    // Two heartbeats go unanswered, the third is answered: the count starts again each time.
    service.answerEveryNth = 3;
    SignIn();
    EXPECT_FALSE(EverReconnecting(20.0f));
    EXPECT_EQ(service.connects, 1);
    EXPECT_GE(service.heartbeats, 9);
    EXPECT_LT(m->m_SendHeartbeat, m->m_Heartbeat_MaxNoResponseCount);
}

TEST_F(GPhotonManagerTest, ThreeUnansweredHeartbeatsTimeOutAndReconnectToTheLobby) {
    service.answerHeartbeatsFrom = 2; // the first connection never answers
    SignIn();
    const double start = world.time().realtime;
    ASSERT_TRUE(RunUntil([&] { return m->m_Event_Reconnecting; }, 10.0f));
    // The third heartbeat's 2 s wait ends in the time-out.
    const double waited = world.time().realtime - start;
    EXPECT_GT(waited, 5.9);
    EXPECT_LT(waited, 6.3);
    EXPECT_EQ(service.heartbeats, 3);
    ASSERT_TRUE(RunUntil([&] { return !m->m_Event_Reconnecting; }, 5.0f));
    EXPECT_EQ(service.connects, 2);
    EXPECT_EQ(m->m_OnJoinedLobby, STATE::OK);
    EXPECT_EQ(m->m_Event_ReconnectingCount, 0);
    EXPECT_TRUE(m->m_Hearbeat && m->IsConnected());
    // The new connection answers: no further time-out.
    EXPECT_FALSE(EverReconnecting(10.0f));
}

TEST_F(GPhotonManagerTest, ADropDuringTheHeartbeatWaitTimesOutAtOnceAndRetriesWithoutLimit) {
    SignIn();
    RunUntil([] { return false; }, 0.5f); // inside the first heartbeat's wait
    ASSERT_EQ(service.heartbeats, 1);
    service.refuseConnects = true;
    service.Drop();
    ASSERT_TRUE(RunUntil([&] { return m->m_Event_Reconnecting; }, 0.3f));
    EXPECT_FALSE(m->m_Logined);

    // Every attempt fails for a while: the count climbs, the loop goes on.
    RunUntil([] { return false; }, 8.0f);
    EXPECT_GE(m->m_Event_ReconnectingCount, 3);
    EXPECT_TRUE(m->m_Event_Reconnecting);

    service.refuseConnects = false;
    ASSERT_TRUE(RunUntil([&] { return m->m_OnJoinedLobby == STATE::OK; }, 5.0f));
    RunUntil([] { return false; }, 0.2f);
    EXPECT_FALSE(m->m_Event_Reconnecting);
    EXPECT_EQ(m->m_Event_ReconnectingCount, 0);
    EXPECT_TRUE(m->m_Logined);
}

TEST_F(GPhotonManagerTest, ReconnectStopsWhenTheHeartbeatIsSwitchedOff) {
    SignIn();
    service.refuseConnects = true;
    service.Drop();
    ASSERT_TRUE(RunUntil([&] { return m->m_Event_Reconnecting; }, 0.3f));
    RunUntil([] { return false; }, 3.0f);
    m->m_Hearbeat = false;
    ASSERT_TRUE(RunUntil([&] { return !m->m_Event_Reconnecting; }, 6.0f));
    const int connects = service.connects;
    RunUntil([] { return false; }, 10.0f);
    EXPECT_EQ(service.connects, connects);
}

// A heartbeat time-out in a room asks the game server for the same room as the same actor.
TEST_F(GPhotonManagerTest, TimeOutInARoomRejoinsTheSameRoomAsTheSameActor) {
    const int actor = TimeOutInARoom();
    EXPECT_TRUE(m->m_InRoom && m->IsConnected() && m->InGameServer());
    EXPECT_EQ(m->Client().LocalActorNumber(), actor);
    EXPECT_EQ(m->m_RoomName, "room1");
    EXPECT_TRUE(m->m_Hearbeat);
    EXPECT_FALSE(m->m_Event_RejoinRoomFailed);
    EXPECT_FALSE(EverReconnecting(8.0f)); // the new connection answers
}

// When the game server has no slot for this player any more the client lands in the lobby:
// the rejoin gives up, disconnects and stops the heartbeat until the online client decides.
TEST_F(GPhotonManagerTest, ARejoinThatReachesOnlyTheLobbyGivesUp) {
    service.rejoinFailCode = svc::proto::kRejoinerNotFound;
    TimeOutInARoom();
    EXPECT_TRUE(m->m_Event_RejoinRoomFailed);
    EXPECT_FALSE(m->m_Hearbeat || m->m_InRoom);
    EXPECT_TRUE(m->IsDisconnected());
    const int connects = service.connects;
    RunUntil([] { return false; }, 5.0f);
    EXPECT_EQ(service.connects, connects);
    EXPECT_TRUE(m->m_Event_RejoinRoomFailed); // until the heartbeat runs again
}

TEST_F(GPhotonManagerTest, WithoutRoomRejoinATimeOutInARoomStopsTheHeartbeat) {
    m->m_RoomRejoin = false;
    SignIn();
    EnterRoom();
    service.answerHeartbeatsFrom = service.connects + 1;
    ASSERT_TRUE(RunUntil([&] { return m->m_Event_Reconnecting; }, 8.0f));
    ASSERT_TRUE(RunUntil([&] { return !m->m_Event_Reconnecting; }, 2.0f));
    EXPECT_FALSE(m->m_Hearbeat || m->m_InRoom);
    EXPECT_TRUE(m->IsDisconnected());
    const int connects = service.connects;
    const int heartbeats = service.heartbeats;
    RunUntil([] { return false; }, 10.0f);
    EXPECT_EQ(service.connects, connects);
    EXPECT_EQ(service.heartbeats, heartbeats);
    EXPECT_EQ(m->m_Event_ReconnectingCount, 0);
}

// A frame gap longer than the background time-out (the game was suspended) drops the socket
// at once; the heartbeat then rejoins. A shorter one keeps it.
TEST_F(GPhotonManagerTest, APauseLongerThanTheBackgroundTimeOutDropsTheConnection) {
    struct Case {
        float pause;
        bool dropped;
    } cases[] = {{m->m_BackgroundTimeoutSec - 1.0f, false}, {m->m_BackgroundTimeoutSec + 1.0f, true}};
    SignIn();
    EnterRoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        ASSERT_TRUE(RunUntil([&] { return m->m_InRoom && !m->m_Event_Reconnecting; }, 10.0f));
        const int connects = service.connects;
        headless.Frame(c.pause);
        headless.Frame(kDt);
        EXPECT_EQ(service.live == nullptr || m->m_Event_Reconnecting, c.dropped);
        EXPECT_EQ(m->m_Logined, !c.dropped);
        ASSERT_TRUE(RunUntil([&] { return m->m_InRoom && !m->m_Event_Reconnecting; }, 10.0f));
        EXPECT_EQ(service.connects, connects + (c.dropped ? 1 : 0));
    }
}

TEST_F(GPhotonManagerTest, JoinFailureCodesAndTheUserStillActiveInTheRoom) {
    struct Case {
        std::int32_t code;
        STATE expected;
    } cases[] = {
        {svc::proto::kAlreadyActive, STATE::OK}, // left as it was
        {svc::proto::kGameDoesNotExist, STATE::FAILED},
        {svc::proto::kRejoinerNotFound, STATE::FAILED},
        {svc::proto::kInvalidOperation, STATE::FAILED},
    };
    for (const Case& c : cases) {
        m->m_OnJoinedRoom = STATE::OK;
        m->OnJoinRoomFailed(c.code, "refused");
        EXPECT_EQ(m->m_OnJoinedRoom, c.expected) << c.code;
    }
}

TEST_F(GPhotonManagerTest, DisconnectWhileDisconnectedCallsBackAtOnceAndQuits) {
    int called = 0;
    m->Disconnect(false, true, false, [&] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(m->m_InternalForceDisconnect);
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(GPhotonManagerTest, LogoutDisconnectLeavesTheRoomResetsTheStateAndIgnoresASecondCall) {
    SignIn();
    EnterRoom();
    int first = 0, second = 0;
    m->Disconnect(true, false, true, [&] { ++first; });
    EXPECT_FALSE(m->m_Hearbeat); // off at once for a logout
    m->m_InternalForceDisconnect = false;
    m->Disconnect(false, true, false, [&] { ++second; });
    EXPECT_TRUE(m->m_InternalForceDisconnect);
    ASSERT_TRUE(RunUntil([&] { return first == 1; }, 3.0f));
    RunUntil([] { return false; }, 1.0f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(world.quitRequested());
    const svc::Dict* leave = service.Last(Msg::LeaveRoom);
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->Bool(1), true); // as an inactive player
    EXPECT_FALSE(m->m_Logined || m->m_InRoom);
    EXPECT_EQ(m->m_OnJoinedLobby, STATE::NONE);
    EXPECT_EQ(m->m_OnJoinedRoom, STATE::NONE);
    EXPECT_TRUE(m->m_RoomName.empty());
    // A disconnect the heartbeat would have seen as a failure changes nothing now.
    EXPECT_FALSE(EverReconnecting(8.0f));
}

TEST_F(GPhotonManagerTest, ADisconnectNotConfirmedWithinFiveSecondsEndsWithoutCallingBack) {
    SignIn();
    m->m_Hearbeat = false;
    service.ignoreClose = true;
    int called = 0;
    m->Disconnect(false, true, false, [&] { ++called; });
    RunUntil([] { return false; }, 6.0f);
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(world.quitRequested());
    // The task has ended: the next disconnect runs, and this one completes.
    service.ignoreClose = false;
    m->Disconnect(false, false, false, [&] { ++called; });
    ASSERT_TRUE(RunUntil([&] { return called == 1; }, 2.0f));
    EXPECT_TRUE(m->IsDisconnected());
}

TEST_F(GPhotonManagerTest, LeaveRoomLeavesAsAnInactivePlayer) {
    SignIn();
    m->LeaveRoom(); // not in a room: nothing
    EXPECT_EQ(service.Count(Msg::LeaveRoom), 0);
    EXPECT_EQ(m->m_OnJoinedLobby, STATE::OK);
    EnterRoom();
    m->LeaveRoom();
    EXPECT_FALSE(m->m_InRoom);
    EXPECT_TRUE(m->m_RoomName.empty());
    EXPECT_EQ(m->m_OnJoinedRoom, STATE::NONE);
    const svc::Dict* leave = service.Last(Msg::LeaveRoom);
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->Bool(1), true);
    ASSERT_TRUE(RunUntil([&] { return m->m_OnJoinedLobby == STATE::OK; }));
    EXPECT_TRUE(m->InMasterServer());
}

// The manager's lines, exactly as written, and none of them while the switch is off.
TEST_F(GPhotonManagerTest, DiagnosticLinesOnlyWhileTheLogSwitchIsOn) {
    LogCapture log;
    SignIn();
    service.Drop();
    ASSERT_TRUE(RunUntil([&] { return m->m_Event_Reconnecting; }, 0.3f));
    ASSERT_TRUE(RunUntil([&] { return !m->m_Event_Reconnecting; }, 5.0f));
    if (!AppSettings::isDebugBuild()) {
        for (const char* line : {"OnJoinedLobby", "OnDisconnected", "IE_Heartbeat"})
            EXPECT_EQ(log.Count(line), 0) << line;
    }

    m->m_Log = true;
    log.Clear();
    service.Drop();
    ASSERT_TRUE(RunUntil([&] { return m->m_Event_Reconnecting; }, 0.3f));
    ASSERT_TRUE(RunUntil([&] { return !m->m_Event_Reconnecting; }, 5.0f));
    m->OnJoinRoomFailed(svc::proto::kGameFull, "room full");
    std::vector<std::string> lines;
    for (const LogCapture::Entry& e : log.Entries())
        lines.push_back(e.line);
    const std::vector<std::string> expected = {
        "OnDisconnected InternalForceDisconnect : False",
        "OnDisconnected cause : connection lost",
        "IE_Heartbeat : Timeout , IsInRoom : False",
        "IE_Heartbeat : Reconnect",
        "OnJoinedLobby",
        "OnJoinRoomFailed [32765] room full",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(GPhotonManagerTest, ADuplicateStaysInert) {
    GPhotonManager* copy = world.CreateObject("GPhotonManager")->AddComponent<GPhotonManager>();
    EXPECT_TRUE(copy->m_WillDestroy);
    EXPECT_EQ(GPhotonManager::S(), m);
    world.Destroy(copy->gameObject());
    RunUntil([] { return false; }, 0.2f);
    EXPECT_EQ(GPhotonManager::S(), m);
    SignIn();
    EXPECT_TRUE(m->IsConnected());
}

} // namespace
