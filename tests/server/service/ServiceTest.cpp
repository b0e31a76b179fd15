// The service over real sockets on 127.0.0.1: sign-in and its refusals, matchmaking on
// "C0", rooms of two, rejoin and its time-to-live, receiver groups, the first game-server
// requests, and hostile input. Every case runs on both storage backends.

#include "server/game/AccountToken.h"
#include "server/store/AccountStore.h"
#include "tests/server/TestSupport.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_CCU2.h"
#include "game/online/records/J_GameType.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/J_ServerMaintenance.h"
#include "game/online/records/J_Userinfo.h"
#include "game/online/records/U_GameType.h"
#include "game/online/service/Codec.h"

using namespace svc;
using testsupport::TestServer;
using testsupport::WaitFor;

namespace {

// One relayed or server-raised event as a client saw it. The sender is 0 for what the server
// itself sends, such as the heartbeat answer, and the actor number for what a player raised in a
// room.
struct Received {
    std::uint8_t code;
    Value content;
    int sender;
};

// A service client that records every callback, as the connection manager would see them.
class TestClient : public ServiceListener {
public:
    // The version code travels inside the login JSON, not as a setting of the client. The default
    // of 100 passes the minimum of 50 that one test sets, so a test that wants a refusal for age
    // has to pass a lower code.
    explicit TestClient(const std::string& userId, std::int64_t versionCode = 100) {
        client.Auth.UserId = userId;
        J_LoginInfo login;
        login.VersionCode = versionCode;
        login.ClientVersion = "1.0.0.100";
        client.Auth.PostData = login.ToJSON();
        client.NickName = userId;
        client.AppVersion = "1";
        // The client keeps this pointer and the lambda below captures it too, so a TestClient must
        // stay where it was built: hold it as a local or by pointer, never copy or move it.
        client.AddListener(this);
        client.AddEventCallback([this](std::uint8_t code, const Value& content, int sender) {
            events.push_back({code, content, sender});
        });
    }

    void OnJoinedLobby() override { ++lobbyJoined; }
    void OnJoinedRoom() override { ++roomJoined; }
    void OnLeftRoom() override { ++roomLeft; }
    // Three kinds of failure share one list, in order of arrival. Tests tell them apart by the
    // code and by how many entries they expect at that point.
    void OnJoinRandomFailed(std::int32_t code, const std::string&) override { failures.push_back(code); }
    void OnJoinRoomFailed(std::int32_t code, const std::string&) override { failures.push_back(code); }
    void OnCreateRoomFailed(std::int32_t code, const std::string&) override { failures.push_back(code); }
    void OnDisconnected(const std::string& cause) override {
        ++disconnected;
        lastCause = cause;
    }
    void OnCustomAuthenticationFailed(const std::string& reason) override { authFailure = reason; }
    void OnPlayerEnteredRoom(const Player& p) override { entered.push_back(p.Number); }
    // Inactive true means the slot is still held and the player may rejoin; false means the player
    // is gone from the room. One player can therefore appear here several times.
    void OnPlayerLeftRoom(const Player& p, bool inactive) override { left.push_back({p.Number, inactive}); }
    // Stays empty unless the server issues a token, which the tests use to prove that a returning
    // or a platform account gets none.
    void OnAccountTokenIssued(const std::string& t) override { token = t; }
    void OnRequestRefused(std::uint8_t, proto::RefuseReason reason, const std::string&) override {
        refusals.push_back(reason);
    }

    // Counts over the whole life of the client. Nothing clears the events, so a test that asks
    // twice must expect the running total.
    int Count(MyEventCode code) const {
        int n = 0;
        for (const auto& e : events)
            n += e.code == ToByte(code);
        return n;
    }
    // Searches from the back for the newest event of that code and returns null if there is none.
    // The pointer goes into the events vector, so use it before the client is serviced again:
    // another event may reallocate the vector.
    const Received* Last(MyEventCode code) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == ToByte(code)) return &*it;
        return nullptr;
    }

    ServiceClient client;
    // Running totals that are never reset. After a first join and a rejoin roomJoined is 2, so a
    // wait for a later step must compare with the total and not with 1.
    int lobbyJoined = 0, roomJoined = 0, roomLeft = 0, disconnected = 0;
    std::vector<std::int32_t> failures;
    std::vector<int> entered;
    std::vector<std::pair<int, bool>> left;
    std::vector<proto::RefuseReason> refusals;
    std::vector<Received> events;
    std::string authFailure, token, lastCause;
};

// Services the listed clients while waiting for done. A client left out gets no Service call here,
// so list each one whose callbacks done depends on, and also those that must keep up with the room
// meanwhile.
bool Pump(std::initializer_list<TestClient*> clients, const std::function<bool()>& done) {
    return WaitFor(done, [&] {
        for (auto* c : clients)
            c->client.Service();
    });
}

// The text that decides who meets whom: players match when their keys are equal, so both the win
// points and the password are part of it. MatchKey(10) and MatchKey(15) never share a room, nor do
// a friendly and a private game with the same win points.
std::string MatchKey(int winPoint, const std::string& password = {}) {
    U_GameType t;
    t.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
    if (password.empty())
        t.SetFriendly(1, winPoint);
    else
        t.SetPrivate(1, password, winPoint);
    return t.ToJSON();
}

// The room that Search creates must be one that the next Search finds: the same size of 2 and the
// same "C0" value, with that name also listed among the properties for the lobby.
RoomOptions MatchRoom(const std::string& key) {
    RoomOptions o;
    o.MaxPlayers = 2;
    o.PublishUserId = true;
    o.CustomRoomProperties.Set("C0", Value(key));
    o.CustomRoomPropertiesForLobby = {"C0"};
    return o;
}

// Signs in and waits for the lobby.
void SignIn(TestServer& server, TestClient& c) {
    // The helper returns void because ASSERT macros need that. A failed one leaves this helper but
    // not the calling test, which carries on with a client that is not signed in.
    ASSERT_TRUE(c.client.ConnectToMaster(server.Address()));
    // A disconnect ends the wait as well, so a refused sign-in fails at once and the next line can
    // print its cause instead of running into the timeout.
    ASSERT_TRUE(Pump({&c}, [&] { return c.lobbyJoined > 0 || c.disconnected > 0; })) << "no lobby";
    ASSERT_EQ(c.lobbyJoined, 1) << c.lastCause << " / " << c.authFailure;
}

// The matchmaking of a searching player: a random join on "C0", else a new room.
void Search(TestClient& c, const std::string& key) {
    // The client may carry failures from earlier requests, so only one more than before counts as
    // the answer. The roomJoined total has no such baseline: call this for a client that has not
    // joined a room yet, or the wait ends at once.
    int failuresBefore = static_cast<int>(c.failures.size());
    ASSERT_TRUE(
        c.client.OpJoinRandomRoom(Table{{"C0", Value(key)}}, 2, proto::MatchMode::FillRoom, "Ranking2"));
    ASSERT_TRUE(
        Pump({&c}, [&] { return c.roomJoined > 0 || static_cast<int>(c.failures.size()) > failuresBefore; }));
    if (c.roomJoined > 0) return;
    // Only "no match" may lead to a new room. Another failure code stops here, so it is not hidden
    // by a creation that happens to work.
    ASSERT_EQ(c.failures.back(), proto::kNoRandomMatchFound);
    // The failure callback can come before the client is in the lobby again, and the creation is
    // sent from there.
    ASSERT_TRUE(Pump({&c}, [&] { return c.client.InLobby(); }));
    ASSERT_TRUE(c.client.OpCreateRoom("", MatchRoom(key), "Ranking2"));
    ASSERT_TRUE(Pump({&c}, [&] { return c.roomJoined > 0; }));
}

// The parameter is the storage backend. Each test builds its own TestServer from it, so log
// counts, limits and accounts start afresh in every case.
class ServiceTest : public ::testing::TestWithParam<std::string> {
protected:
    // The check stands in SetUp because a skip raised there also keeps the test body from running,
    // so no server is started for a backend that is not available.
    void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
};

TEST_P(ServiceTest, GuestSignInIssuesTokenThatLaterSignInsMustPresent) {
    TestServer server(GetParam());
    TestClient first("device-0001");
    SignIn(server, first);
    EXPECT_EQ(first.client.Server(), proto::Role::Master);
    EXPECT_FALSE(first.token.empty());
    // Pushed after the lobby join: the account and the room types.
    ASSERT_TRUE(Pump({&first}, [&] {
        return first.Count(MyEventCode::USERINFO) && first.Count(MyEventCode::GET_GAME_TYPES);
    }));
    auto info = J_Userinfo::FromJSON(*first.Last(MyEventCode::USERINFO)->content.As<std::string>());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->DeviceID, "device-0001");
    EXPECT_GE(info->ServerVersion, 25);
    EXPECT_EQ(first.Last(MyEventCode::USERINFO)->sender, 0);
    auto types = J_GameType::FromJSON(*first.Last(MyEventCode::GET_GAME_TYPES)->content.As<std::string>());
    ASSERT_TRUE(types);
    EXPECT_FALSE(types->m_Info.empty());
    std::string token = first.token;
    // The store holds only the token's hash.
    {
        auto store = srv::OpenAccountStore(server.Database().Setting(), server.Database().Dir());
        auto account = store->Find("device-0001");
        ASSERT_TRUE(account);
        EXPECT_EQ(account->TokenHash, srv::HashAccountToken(token));
        EXPECT_EQ(account->TokenHash.find(token), std::string::npos);
    }
    first.client.Disconnect();
    ASSERT_TRUE(Pump({&first}, [&] { return first.disconnected > 0; }));

    // Someone else with the same device id but no token, or a wrong one, is refused.
    for (std::string presented : {std::string(), std::string("not-the-token")}) {
        TestClient thief("device-0001");
        thief.client.Auth.AccountToken = presented;
        ASSERT_TRUE(thief.client.ConnectToMaster(server.Address()));
        ASSERT_TRUE(Pump({&thief}, [&] { return thief.disconnected > 0; }));
        EXPECT_EQ(thief.lobbyJoined, 0);
        EXPECT_NE(thief.authFailure.find("account token"), std::string::npos) << thief.authFailure;
    }
    // The owner with the token gets back in, and gets no new token.
    TestClient again("device-0001");
    again.client.Auth.AccountToken = token;
    SignIn(server, again);
    EXPECT_TRUE(again.token.empty());
}

TEST_P(ServiceTest, SignInRefusesOldVersionsMaintenanceAndUnverifiedPlatformIds) {
    {
        // The limit is inclusive: with a minimum of 50, version 49 is refused here and version 50
        // signs in at the end of the block.
        TestServer server(GetParam(), [](srv::ServerConfig& c) { c.minVersionCode = 50; });
        TestClient old("device-old", 49);
        ASSERT_TRUE(old.client.ConnectToMaster(server.Address()));
        ASSERT_TRUE(Pump({&old}, [&] { return old.disconnected > 0; }));
        // An old version is reported as exactly "1" and maintenance, further down, as exactly "2".
        // The whole text is compared, so neither may gain any wording.
        EXPECT_EQ(old.authFailure, "1");
        // This client has the default version of 100, so the version check lets it through and the
        // refusal can only come from its platform id, which this server has no verifier for.
        TestClient platform("GooglePlay_123456");
        ASSERT_TRUE(platform.client.ConnectToMaster(server.Address()));
        ASSERT_TRUE(Pump({&platform}, [&] { return platform.disconnected > 0; }));
        EXPECT_NE(platform.authFailure.find("verified"), std::string::npos) << platform.authFailure;
        TestClient current("device-new", 50);
        SignIn(server, current);
    }
    {
        // With the verifier on, the same platform id would be accepted, as the next block shows.
        // The refusal here is therefore due to maintenance alone.
        TestServer server(GetParam(), [](srv::ServerConfig& c) {
            c.maintenance = true;
            c.devPlatformVerifier = true;
        });
        TestClient c("GooglePlay_123456");
        ASSERT_TRUE(c.client.ConnectToMaster(server.Address()));
        ASSERT_TRUE(Pump({&c}, [&] { return c.disconnected > 0; }));
        EXPECT_EQ(c.authFailure, "2");
    }
    {
        TestServer server(GetParam(), [](srv::ServerConfig& c) { c.devPlatformVerifier = true; });
        TestClient c("GooglePlay_123456");
        SignIn(server, c);
        EXPECT_TRUE(c.token.empty()) << "platform accounts need no token";
    }
}

TEST_P(ServiceTest, SameKeyMeetsDifferentKeyNeverAndAFullRoomTakesNoThird) {
    TestServer server(GetParam());
    TestClient a("dev-a"), b("dev-b"), c("dev-c"), d("dev-d");
    for (auto* t : {&a, &b, &c, &d})
        SignIn(server, *t);

    // Finds no room and creates one, which makes a actor 1 and puts it on the game server.
    Search(a, MatchKey(10));
    EXPECT_EQ(a.client.Server(), proto::Role::GameServer);
    EXPECT_EQ(a.client.LocalActorNumber(), 1);
    // Same discipline, other win points: another key, so never the same room.
    Search(c, MatchKey(15));
    EXPECT_NE(c.client.CurrentRoom()->Name, a.client.CurrentRoom()->Name);

    // The same key as a, so the random join succeeds on the first try and b becomes actor 2 in the
    // room that a made.
    Search(b, MatchKey(10));
    EXPECT_EQ(b.client.CurrentRoom()->Name, a.client.CurrentRoom()->Name);
    EXPECT_EQ(b.client.LocalActorNumber(), 2);
    EXPECT_EQ(b.client.CurrentRoom()->PlayerCount(), 2);
    EXPECT_EQ(b.client.CurrentRoom()->Players.at(1).UserId, "dev-a"); // the room publishes user ids
    // Search serviced only b, so a has not handled the news of the join yet and needs its own
    // pump.
    ASSERT_TRUE(Pump({&a}, [&] { return !a.entered.empty(); }));
    EXPECT_EQ(a.entered.front(), 2);

    // The room of a and b is full: d, with the same key, finds nothing.
    ASSERT_TRUE(d.client.OpJoinRandomRoom(Table{{"C0", Value(MatchKey(10))}}, 2, proto::MatchMode::FillRoom,
                                          "Ranking2"));
    // The join was sent directly and not through Search, which would have answered this failure by
    // creating a room for d.
    ASSERT_TRUE(Pump({&d}, [&] { return !d.failures.empty(); }));
    EXPECT_EQ(d.failures.front(), proto::kNoRandomMatchFound);
    // Joining it by name fails as full, and d is back on the master.
    ASSERT_TRUE(Pump({&d}, [&] { return d.client.InLobby(); }));
    ASSERT_TRUE(d.client.OpJoinRoom(a.client.CurrentRoom()->Name));
    // The second failure is the answer to the join by name; the first was the random join. Waiting
    // for the lobby too makes sure that d has finished its way back before its role is checked.
    ASSERT_TRUE(Pump({&d}, [&] { return d.failures.size() == 2 && d.client.InLobby(); }));
    EXPECT_EQ(d.failures.back(), proto::kGameFull);
    EXPECT_EQ(d.client.Server(), proto::Role::Master);
}

TEST_P(ServiceTest, ClosedOrHiddenRoomsAreNotFound) {
    TestServer server(GetParam());
    TestClient a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Search(a, MatchKey(10, "secret"));
    // The room is changed by its creator, after the search has put a into it. From here on b's key
    // still matches, so a failed search can only come from these two flags.
    ASSERT_TRUE(a.client.SetRoomOpen(false));
    ASSERT_TRUE(a.client.SetRoomVisible(false));
    // The flags travel ahead of this heartbeat on a's connection: once it is answered, the
    // server has applied them.
    ASSERT_TRUE(Pump({&a}, [&] {
        // The condition runs on each poll, so a heartbeat may go out several times. That does no
        // harm: all of them follow the flags, and the first answer is proof enough.
        return a.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::HEARTBEAT))}}) &&
               a.Count(MyEventCode::HEARTBEAT) > 0;
    }));
    ASSERT_TRUE(b.client.OpJoinRandomRoom(Table{{"C0", Value(MatchKey(10, "secret"))}}, 2,
                                          proto::MatchMode::FillRoom, "Ranking2"));
    ASSERT_TRUE(Pump({&b}, [&] { return !b.failures.empty(); }));
    EXPECT_EQ(b.failures.front(), proto::kNoRandomMatchFound);
}

TEST_P(ServiceTest, APrivateRoomsPasswordNeverReachesTheLog) {
    const std::string password = "pw-7Q2x-never-logged";
    TestServer server(GetParam());
    TestClient a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Search(a, MatchKey(10, password)); // creates the room
    Search(b, MatchKey(10, password)); // finds it by the same key
    // Both keys contained the password and still matched, so the server has really received and
    // compared it. Without this the clean log below would prove little.
    ASSERT_EQ(a.client.CurrentRoom()->Name, b.client.CurrentRoom()->Name);
    ASSERT_TRUE(a.client.OpLeaveRoom(false));
    // Only a is serviced, as only its own leaving matters here. By now the server has handled a
    // creation, a join and a leave, each a chance to log the room's key.
    ASSERT_TRUE(Pump({&a}, [&] { return a.roomLeft == 1; }));
    // One creation for two searches: b joined and did not make a second room. It also shows that
    // the log line which carries the key was written.
    EXPECT_EQ(server.LogCount("\"room.create\""), 1);
    EXPECT_EQ(server.LogCount("m_PrivatePassword"), 1) << "the room's key is logged, its password redacted";
    EXPECT_EQ(server.LogCount(password), 0);
}

TEST_P(ServiceTest, EventsReachOnlyTheReceiverGroup) {
    TestServer server(GetParam());
    TestClient a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Search(a, MatchKey(10));
    Search(b, MatchKey(10));
    ASSERT_EQ(a.client.CurrentRoom()->Name, b.client.CurrentRoom()->Name);
    ASSERT_TRUE(Pump({&a}, [&] { return !a.entered.empty(); }));

    // One value of each kind that a shot may carry: float, two vector sizes, a 32-bit integer and
    // a byte. The comparison at the end of the test covers them all.
    Dict shot{{0, Value(90.5f)},
              {1, Value(eng::Vector2(0.1f, -0.2f))},
              {4, Value(std::int32_t{3})},
              {6, Value(std::uint8_t{10})},
              {7, Value(eng::Vector3(0, 1, 0))}};
    // Who sends, to which group, and which of the two players must get the event. The group of the
    // master client is tried from both sides, since its sender can be the receiver as well.
    struct Case {
        proto::Receivers receivers;
        TestClient* sender;
        bool aGets, bGets;
    } cases[] = {
        {proto::Receivers::Others, &a, false, true},
        {proto::Receivers::All, &a, true, true},
        {proto::Receivers::MasterClient, &b, true, false}, // a created the room: a is the master client
        {proto::Receivers::MasterClient, &a, true, false},
    };
    // Counts by plain byte, because Count takes a MyEventCode and the codes of this test are bare
    // numbers.
    auto got = [](const TestClient& t, std::uint8_t c) {
        int n = 0;
        for (const auto& e : t.events)
            n += e.code == c;
        return n;
    };
    std::uint8_t code = 100;
    // Events are never cleared, so the markers add up: after the third case both players must hold
    // three of them.
    int markers = 0;
    for (const auto& k : cases) {
        // Raised before use, so the four cases send 101 to 104. Each has its own code, and a stray
        // event from one case cannot be counted in another; 200 stays free for the marker.
        ++code;
        ASSERT_TRUE(k.sender->client.OpRaiseEvent(code, Value(shot), k.receivers, true));
        // The server relays in order: once a marker sent after the event has reached both
        // players, an event that did not arrive never will.
        ASSERT_TRUE(k.sender->client.OpRaiseEvent(200, Value(), proto::Receivers::All, true));
        ++markers;
        ASSERT_TRUE(Pump({&a, &b}, [&] { return got(a, 200) == markers && got(b, 200) == markers; }));
        EXPECT_EQ(got(a, code), k.aGets ? 1 : 0) << "case " << code - 100;
        EXPECT_EQ(got(b, code), k.bGets ? 1 : 0) << "case " << code - 100;
    }
    // The content arrives with its exact types, and the sender is the actor.
    for (const auto& e : b.events) {
        // Code 101 is the first case, sent by a to the others, so its copy at b must name actor 1
        // as the sender.
        if (e.code != 101) continue;
        EXPECT_EQ(e.content, Value(shot));
        EXPECT_EQ(e.sender, 1);
    }
}

TEST_P(ServiceTest, HeartbeatCountsAndMaintenanceAnswerTheSender) {
    // The window is far in the future, so it is announced to those who ask while sign-in still
    // works. The maintenance flag used in the sign-in test is a separate setting that closes the
    // server at once.
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        c.maintenanceStart = "2099-01-01 00:00:00";
        c.maintenanceEnd = "2099-01-01 02:00:00";
        c.maintenanceMemo = "new tables";
    });
    TestClient a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    // The custom operation carries the request as a dictionary whose key 0 holds the event code.
    // The answer comes back as an event with that same code, which is what the wait counts.
    ASSERT_TRUE(a.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::HEARTBEAT))}}));
    ASSERT_TRUE(Pump({&a}, [&] { return a.Count(MyEventCode::HEARTBEAT) == 1; }));
    EXPECT_EQ(a.Last(MyEventCode::HEARTBEAT)->sender, 0);

    ASSERT_TRUE(a.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::SERVER_MAINTENANCE))}}));
    ASSERT_TRUE(Pump({&a}, [&] { return a.Count(MyEventCode::SERVER_MAINTENANCE) == 1; }));
    auto m =
        J_ServerMaintenance::FromJSON(*a.Last(MyEventCode::SERVER_MAINTENANCE)->content.As<std::string>());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->StartDate, "2099-01-01 00:00:00");
    EXPECT_EQ(m->Memo, "new tables");

    // Both players enter one room first, so that the counts asked for below have a known value.
    Search(a, MatchKey(10));
    Search(b, MatchKey(10));
    ASSERT_TRUE(b.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::CCU))}}));
    ASSERT_TRUE(Pump({&b}, [&] { return b.Count(MyEventCode::CCU) == 1; }));
    auto ccu = J_CCU2::FromJSON(*b.Last(MyEventCode::CCU)->content.As<std::string>());
    ASSERT_TRUE(ccu);
    // An ASSERT, because the next line indexes the list. MatchKey without a password makes a
    // friendly game, which is why both players are expected under Friendly.
    ASSERT_EQ(ccu->m_Info.size(), 3u);
    EXPECT_EQ(ccu->m_Info[0].Friendly, 2); // both players of the friendly three-cushion room
    EXPECT_EQ(ccu->GameRoom, 2);
    EXPECT_EQ(a.Count(MyEventCode::HEARTBEAT), 1) << "answers go to the sender only";
}

TEST_P(ServiceTest, MaintenanceWithoutAWindowAnswersWithoutContent) {
    TestServer server(GetParam());
    TestClient a("dev-a");
    SignIn(server, a);
    ASSERT_TRUE(a.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::SERVER_MAINTENANCE))}}));
    // The answer must come even though no window is set, otherwise a client that asked would wait
    // in vain. Its content is nil, where the test above got a JSON string.
    ASSERT_TRUE(Pump({&a}, [&] { return a.Count(MyEventCode::SERVER_MAINTENANCE) == 1; }));
    EXPECT_TRUE(a.Last(MyEventCode::SERVER_MAINTENANCE)->content.IsNil());
}

// Follows one slot through its life: joined, dropped, taken back within the time, left as inactive
// and finally expired. The actor number 2 belongs to the slot and returns with a rejoin.
TEST_P(ServiceTest, RejoinWithinTheTimeToLiveKeepsTheActor) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) { c.playerTtlMs = 400; });
    TestClient a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Search(a, MatchKey(10));
    Search(b, MatchKey(10));
    ASSERT_EQ(b.client.LocalActorNumber(), 2);
    // Copied now, since the name is still needed after b has left the room.
    std::string room = b.client.CurrentRoom()->Name;

    // b drops; a sees an inactive player.
    b.client.Disconnect();
    // Both are serviced: b to complete its own disconnect and a to be told that the player went
    // inactive.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.disconnected == 1 && !a.left.empty(); }));
    EXPECT_EQ(a.left.front(), std::make_pair(2, true));
    ASSERT_TRUE(b.client.ReconnectAndRejoin());
    // The first join already counted 1 in Search, so 2 marks the rejoin.
    ASSERT_TRUE(
        Pump({&a, &b}, [&] { return b.roomJoined == 2 && !a.entered.empty() && a.entered.back() == 2; }));
    EXPECT_EQ(b.client.CurrentRoom()->Name, room);
    // Still 2 and not 3: the player took back the old slot and was not added as a new one.
    EXPECT_EQ(b.client.LocalActorNumber(), 2);
    EXPECT_EQ(b.client.Server(), proto::Role::GameServer);

    // Left as inactive for longer than the time-to-live: the slot is gone for good.
    ASSERT_TRUE(b.client.OpLeaveRoom(true));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.roomLeft == 1 && b.client.InLobby(); }));
    // The third entry is the expiry: the drop and the voluntary leave were both reported as
    // inactive, and after 400 ms comes the final departure. Waiting for that event tells the test
    // that the time is up, without a sleep.
    ASSERT_TRUE(Pump({&a}, [&] { return a.left.size() == 3; }));
    EXPECT_EQ(a.left[1], std::make_pair(2, true));
    EXPECT_EQ(a.left[2], std::make_pair(2, false));
    ASSERT_TRUE(b.client.OpRejoinRoom(room));
    ASSERT_TRUE(Pump({&b}, [&] { return !b.failures.empty() && b.client.InLobby(); }));
    EXPECT_EQ(b.failures.back(), proto::kRejoinerNotFound);
}

// The slot can be taken back only once its holder is inactive. A second connection with the right
// id and token signs in without trouble, and it is the room that turns it away.
TEST_P(ServiceTest, RejoinWhileStillActiveFailsWith32746) {
    TestServer server(GetParam());
    TestClient a("dev-a"), b("dev-b");
    SignIn(server, a);
    SignIn(server, b);
    Search(a, MatchKey(10));
    Search(b, MatchKey(10));
    // A second connection of b (same id and token) while b is still active in the room.
    TestClient b2("dev-b");
    // The account exists since b signed in, so a second sign-in with this device id must present
    // b's token.
    b2.client.Auth.AccountToken = b.token;
    SignIn(server, b2);
    ASSERT_TRUE(b2.client.OpRejoinRoom(b.client.CurrentRoom()->Name));
    ASSERT_TRUE(Pump({&b2}, [&] { return !b2.failures.empty(); }));
    EXPECT_EQ(b2.failures.front(), proto::kAlreadyActive);
    EXPECT_EQ(b.client.CurrentRoom()->PlayerCount(), 2);
}

// A raw connection that speaks frames directly, for what a real client never sends.
class RawPeer {
public:
    // Connecting only starts here; the result arrives later as an event. Call WaitOpen before the
    // first Send.
    explicit RawPeer(const std::string& address) : m_T(MakeWebSocketTransport()) { m_T->Connect(address); }
    // A close ends the wait too, and the result is then false unless the connection had opened
    // first. The connection limit test relies on this to see a refusal without waiting for the
    // timeout.
    bool WaitOpen() {
        return WaitFor([&] { return m_Open || m_Closed; }, [&] { Poll(); }) && m_Open;
    }
    void Send(std::string bytes) { m_T->Send(std::move(bytes)); }
    void Send(const Dict& d) { Send(Encode(Value(d))); }
    // Turns transport events into state that the waits below can test. Nothing else updates that
    // state, so it changes only while one of the waits is running.
    void Poll() {
        std::vector<TransportEvent> events;
        m_T->Poll(events);
        for (auto& e : events) {
            if (e.kind == TransportEvent::Kind::Opened)
                m_Open = true;
            else if (e.kind == TransportEvent::Kind::Closed) {
                m_Closed = true;
                m_Reason = e.data;
            } else if (auto r = Decode(e.data); r.value && r.value->As<Dict>()) {
                // Only what decodes to a dictionary is kept; other frames are dropped without a
                // trace and do not count in WaitFrames.
                m_Frames.push_back(*r.value->As<Dict>());
            }
        }
    }
    bool WaitClosed() {
        return WaitFor([&] { return m_Closed; }, [&] { Poll(); });
    }
    // A close ends the wait early, as no more frames can come. The size is then checked again,
    // because the last frames may have arrived together with the close.
    bool WaitFrames(std::size_t n) {
        return WaitFor([&] { return m_Frames.size() >= n || m_Closed; }, [&] { Poll(); }) &&
               m_Frames.size() >= n;
    }
    // All frames since the connection opened, in order of arrival. WaitFrames takes a total, not
    // the number of new frames, and tests address answers by index.
    std::vector<Dict> m_Frames;
    std::string m_Reason;
    bool m_Closed = false;

private:
    std::unique_ptr<Transport> m_T;
    bool m_Open = false;
};

TEST_P(ServiceTest, RequestsBeforeSignInAreRefused) {
    TestServer server(GetParam());
    RawPeer peer(server.Address());
    ASSERT_TRUE(peer.WaitOpen());
    // In these raw messages key 0 is the message type and the other keys depend on it. A join and
    // an operation are tried, since both need a signed-in player.
    peer.Send(Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::JoinLobby))}, {1, Value("Ranking2")}});
    peer.Send(Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::Operation))},
                   {1, Value(std::uint8_t{100})},
                   {2, Value(Dict{{0, Value(ToByte(MyEventCode::HEARTBEAT))}})}});
    // Each request gets its own refusal and the connection stays open, so the same peer can go on
    // to try a false ticket.
    ASSERT_TRUE(peer.WaitFrames(2));
    for (const auto& f : peer.m_Frames) {
        EXPECT_EQ(f.Integer(0), static_cast<int>(proto::Msg::Refused));
        EXPECT_EQ(f.Integer(2), static_cast<int>(proto::RefuseReason::NotAuthenticated));
    }
    // A game-server sign-in with an invented ticket is refused and closed.
    peer.Send(Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::Authenticate))},
                   {1, Value(proto::kVersion)},
                   {2, Value(static_cast<std::uint8_t>(proto::Role::GameServer))},
                   {3, Value("dev-a")},
                   {8, Value("0123456789abcdef")}});
    ASSERT_TRUE(peer.WaitClosed());
    // The two refusals and one more frame: the sign-in result, with false under key 1. It has to
    // arrive before the connection closes, so that a client can learn why.
    ASSERT_EQ(peer.m_Frames.size(), 3u);
    EXPECT_EQ(peer.m_Frames[2].Bool(1), false);
}

TEST_P(ServiceTest, BeforeSignInAConnectionGetsAFewFramesAndBytes) {
    TestServer server(GetParam());
    TestClient bystander("dev-ok");
    // Signed in before the floods begin, to show at the end that they touch only the connections
    // that sent them.
    SignIn(server, bystander);
    // Eight frames are refused one by one; the ninth closes the connection.
    RawPeer chatty(server.Address());
    ASSERT_TRUE(chatty.WaitOpen());
    for (int i = 0; i < 9; ++i)
        chatty.Send(Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::JoinLobby))}});
    ASSERT_TRUE(chatty.WaitClosed());
    // Nine frames went out and eight were answered; the ninth gets no refusal, only the close.
    EXPECT_EQ(chatty.m_Frames.size(), 8u);
    EXPECT_NE(chatty.m_Reason.find("before sign-in"), std::string::npos) << chatty.m_Reason;

    // A frame past the byte budget is not even decoded: this one is malformed, yet the close
    // names the budget. It is the costly kind, a map of thousands of text keys.
    std::string flood("\xde\x0b\xb8", 3);
    // Counting from 10000 gives every key the same six characters. With one byte before and one
    // after it an entry takes 8 bytes, so 3,000 entries and the 3 leading bytes make 24,003.
    for (int k = 0; k < 3000; ++k) {
        std::string key = "k" + std::to_string(10000 + k);
        flood += static_cast<char>(0xa0 | key.size());
        flood += key + '\xc0';
    }
    // Guards the test itself: should the flood ever shrink below 16,384 bytes, it might no longer
    // pass the budget and the checks below would mean something else.
    ASSERT_GT(flood.size(), 16u * 1024);
    RawPeer big(server.Address());
    ASSERT_TRUE(big.WaitOpen());
    big.Send(flood);
    ASSERT_TRUE(big.WaitClosed());
    EXPECT_NE(big.m_Reason.find("before sign-in"), std::string::npos) << big.m_Reason;
    // A count of zero shows that the budget was checked before decoding. In the other order this
    // frame would have been logged as malformed.
    EXPECT_EQ(server.LogCount("frame.malformed"), 0);
    // One for the peer with too many frames and one for the peer with too many bytes.
    EXPECT_EQ(server.LogCount("connection.flood"), 2);

    // A real sign-in fits the budget, and the player already in noticed nothing.
    TestClient later("dev-later");
    SignIn(server, later);
    ASSERT_TRUE(bystander.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::HEARTBEAT))}}));
    ASSERT_TRUE(Pump({&bystander}, [&] { return bystander.Count(MyEventCode::HEARTBEAT) == 1; }));
    EXPECT_EQ(bystander.disconnected, 0);
}

// A player whose device stops reading while it keeps sending: once the server's queue for it
// passes max_queued_bytes it is dropped like a lost connection, the opponent sees it inactive,
// and the same device rejoins.
TEST_P(ServiceTest, AReaderTooFarBehindIsDroppedAndRejoins) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        c.maxQueuedBytes = 64 * 1024;
        c.requestsPerSecond = 100000;
        c.requestBurst = 100000;
    });
    TestClient a("dev-a");
    SignIn(server, a);
    Search(a, MatchKey(10));
    std::string room = a.client.CurrentRoom()->Name;

    // b by hand on bare sockets: master sign-in, then the game server and the room.
    auto frame = [](Dict d) { return Encode(Value(std::move(d))); };
    auto answer = [](testsupport::BareWebSocket& ws, proto::Msg type) -> std::optional<Dict> {
        for (int i = 0; i < 20; ++i) {
            auto bytes = ws.Read();
            if (!bytes) return std::nullopt;
            auto r = Decode(*bytes);
            if (r.value && r.value->As<Dict>() && r.value->As<Dict>()->Integer(0) == static_cast<int>(type))
                return *r.value->As<Dict>();
        }
        return std::nullopt;
    };
    J_LoginInfo login;
    login.VersionCode = 100;
    login.ClientVersion = "1.0.0.100";
    testsupport::BareWebSocket master;
    ASSERT_TRUE(master.Connect(server.Port()));
    ASSERT_TRUE(master.Send(frame(Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::Authenticate))},
                                       {1, Value(proto::kVersion)},
                                       {2, Value(static_cast<std::uint8_t>(proto::Role::Master))},
                                       {3, Value("dev-b")},
                                       {4, Value(login.ToJSON())},
                                       {6, Value("dev-b")}})));
    auto signedIn = answer(master, proto::Msg::AuthResult);
    ASSERT_TRUE(signedIn && signedIn->Bool(1) == true);
    std::string token = *signedIn->String(4), ticket = *signedIn->String(5);
    master.Close();
    testsupport::BareWebSocket b;
    ASSERT_TRUE(b.Connect(server.Port()));
    ASSERT_TRUE(b.Send(frame(Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::Authenticate))},
                                  {1, Value(proto::kVersion)},
                                  {2, Value(static_cast<std::uint8_t>(proto::Role::GameServer))},
                                  {3, Value("dev-b")},
                                  {8, Value(ticket)}})));
    auto game = answer(b, proto::Msg::AuthResult);
    ASSERT_TRUE(game && game->Bool(1) == true);
    ASSERT_TRUE(
        b.Send(frame(Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::JoinRoom))}, {1, Value(room)}})));
    auto joined = answer(b, proto::Msg::RoomJoined);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->Integer(2), 2);
    ASSERT_TRUE(Pump({&a}, [&] { return !a.entered.empty(); }));

    // From here b never reads. a sends it shots of 16 KB while b asks for the server time.
    std::string shot(16000, 's');
    std::string timeRequest = frame(Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::ServerTime))}});
    int sent = 0;
    ASSERT_TRUE(WaitFor([&] { return !a.left.empty(); },
                        [&] {
                            if (sent < 2000 &&
                                a.client.OpRaiseEvent(1, Value(shot), proto::Receivers::Others, true))
                                ++sent;
                            b.Send(timeRequest);
                            a.client.Service();
                        },
                        std::chrono::milliseconds(10000)))
        << "b was never dropped after " << sent << " shots";
    EXPECT_EQ(a.left.front(), std::make_pair(2, true));
    // The service tells the room before it writes the close line: wait for the line.
    EXPECT_TRUE(WaitFor([&] { return server.LogCount("send queue overflow") > 0; }));
    EXPECT_EQ(server.LogCount("send queue overflow"), 1);
    EXPECT_TRUE(b.WaitGone()) << "the server still holds b's socket";

    // The same device signs in again and takes its place back.
    TestClient back("dev-b");
    back.client.Auth.AccountToken = token;
    SignIn(server, back);
    ASSERT_TRUE(back.client.OpRejoinRoom(room));
    ASSERT_TRUE(Pump({&a, &back}, [&] { return back.roomJoined == 1 || !back.failures.empty(); }));
    EXPECT_TRUE(back.failures.empty()) << back.failures.front();
    EXPECT_EQ(back.client.LocalActorNumber(), 2);
    ASSERT_TRUE(Pump({&a, &back}, [&] { return a.entered.size() == 2; }));
    EXPECT_EQ(a.entered.back(), 2);
}

TEST_P(ServiceTest, BadFramesCloseOnlyTheirOwnConnectionWithAReason) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) { c.maxFrameBytes = 4096; });
    TestClient bystander("dev-ok");
    SignIn(server, bystander);

    struct Case {
        const char* what;
        // Binary text. The literals in the table are given with their length because some contain
        // a zero byte, which would otherwise end the string early.
        std::string bytes;
        // Looked for in two places: the server's log and, except for the oversized frame, the
        // close reason that the peer receives.
        const char* reason;
    } cases[] = {
        {"truncated map", std::string("\x82\x00\xcc", 3), "malformed frame"},
        {"not a dictionary", Encode(Value("hello")), "malformed frame"},
        {"bad UTF-8", std::string("\x81\x00\xa2\xc3\x28", 5), "malformed frame"},
        {"lying array count", std::string("\xdd\x7f\xff\xff\xff", 5), "malformed frame"},
        {"too large", Encode(Value(Dict{{0, Value(std::uint8_t{1})}, {1, Value(std::string(8000, 'x'))}})),
         "larger"},
        {"wrong protocol version",
         Encode(Value(Dict{{0, Value(std::uint8_t{1})},
                           {1, Value(std::int32_t{99})},
                           {2, Value(std::uint8_t{1})},
                           {3, Value("dev-x")}})),
         "authentication failed"},
    };
    for (const auto& k : cases) {
        // Each case closes its connection, so the next one needs a new peer.
        RawPeer peer(server.Address());
        ASSERT_TRUE(peer.WaitOpen()) << k.what;
        // Taken before sending, because four cases share the same reason. Only a rise in the count
        // shows that this case was logged and not an earlier one.
        int logged = server.LogCount(k.reason);
        peer.Send(k.bytes);
        ASSERT_TRUE(peer.WaitClosed()) << k.what;
        // The server logs why it closed; the close frame usually reaches the peer too, but a
        // peer still sending an oversized frame may see the reset first.
        EXPECT_TRUE(WaitFor([&] { return server.LogCount(k.reason) > logged; }))
            << k.what << ": " << peer.m_Reason;
        if (std::string_view(k.what) != "too large") {
            EXPECT_NE(peer.m_Reason.find(k.reason), std::string::npos) << k.what << ": " << peer.m_Reason;
        }
    }
    // The signed-in player noticed nothing.
    ASSERT_TRUE(bystander.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::HEARTBEAT))}}));
    ASSERT_TRUE(Pump({&bystander}, [&] { return bystander.Count(MyEventCode::HEARTBEAT) == 1; }));
    EXPECT_EQ(bystander.disconnected, 0);
}

TEST_P(ServiceTest, RateAndConnectionLimitsHold) {
    // Sign-in leaves about 8 of the 10 requests in the burst, and 5 a second flow back. The third
    // setting is independent of these and is used in the second half of the test.
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        c.requestsPerSecond = 5;
        c.requestBurst = 10;
        c.maxConnectionsPerAddress = 3;
    });
    TestClient a("dev-a");
    SignIn(server, a); // sign-in and lobby join: 2 requests
    // Sent in one go, far more than the burst can cover, so some must be refused whatever the
    // speed of the machine.
    for (int i = 0; i < 30; ++i)
        a.client.OpCustom(100, Dict{{0, Value(ToByte(MyEventCode::HEARTBEAT))}});
    ASSERT_TRUE(Pump({&a}, [&] { return !a.refusals.empty(); }));
    EXPECT_EQ(a.refusals.front(), proto::RefuseReason::RateLimited);
    // Gives the answers still on their way time to arrive, so that the counts below are taken
    // after the whole burst was handled.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 5; ++i)
        a.client.Service();
    // About 8 answers are expected, plus what flows back meanwhile: 100 ms at 5 a second is half a
    // request. The bounds of 6 and 11 leave room for timing but would catch a limit that does not
    // hold.
    EXPECT_LT(a.Count(MyEventCode::HEARTBEAT), 12);
    EXPECT_GE(a.Count(MyEventCode::HEARTBEAT), 6);

    // a holds one connection; two more fit, the fourth from the same address does not.
    RawPeer p1(server.Address()), p2(server.Address());
    ASSERT_TRUE(p1.WaitOpen());
    ASSERT_TRUE(p2.WaitOpen());
    RawPeer p3(server.Address());
    // p1 and p2 are still alive as locals and keep their places, so with a's connection the limit
    // of 3 is reached and p3 closes without opening.
    EXPECT_FALSE(p3.WaitOpen());
}

TEST_P(ServiceTest, NewAccountsFromOneAddressAreLimitedExistingOnesAreNot) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        c.newAccountsPerMinute = 1; // no token comes back while the test runs
        c.newAccountBurst = 3;
    });
    std::string firstToken;
    for (int i = 0; i < 3; ++i) {
        // Each client is gone at the end of its turn, but the account it made still counts: the
        // limit is on new accounts from the address and not on open connections.
        TestClient c("new-" + std::to_string(i));
        SignIn(server, c);
        if (i == 0) firstToken = c.token;
    }
    // The second attempt checks that a refusal leaves nothing behind. Had the first one created
    // the account, this one would be turned away for its missing token and the reason below would
    // differ.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TestClient fourth("new-3");
        ASSERT_TRUE(fourth.client.ConnectToMaster(server.Address()));
        ASSERT_TRUE(Pump({&fourth}, [&] { return fourth.disconnected > 0; }));
        EXPECT_EQ(fourth.lobbyJoined, 0);
        EXPECT_NE(fourth.authFailure.find("too many new accounts"), std::string::npos) << fourth.authFailure;
    }
    // An account that exists is no new account: it signs in from the same address.
    TestClient back("new-0");
    back.client.Auth.AccountToken = firstToken;
    SignIn(server, back);
    EXPECT_TRUE(back.token.empty());
}

TEST_P(ServiceTest, RoomCreationPerAddressIsLimitedAndRoomPropertiesAreBounded) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        c.roomsPerMinutePerAddress = 1;
        c.roomBurstPerAddress = 2;
        c.maxRoomPropertyBytes = 2000;
    });
    TestClient a("dev-a"), b("dev-b"), c("dev-c");
    for (auto* t : {&a, &b, &c})
        SignIn(server, *t);
    // Adds properties of 200 bytes each to a normal room. Seven with their two-letter names come
    // to 1,414 bytes, which leaves space for the key under 2,000; fifteen exceed the limit by
    // their values alone.
    auto roomWith = [](const std::string& key, int extra) {
        RoomOptions o = MatchRoom(key);
        for (int i = 0; i < extra; ++i)
            o.CustomRoomProperties.Set("p" + std::to_string(i), Value(std::string(200, 'x')));
        return o;
    };
    // Names and values of about 1,600 bytes fit the 2,000 allowed.
    ASSERT_TRUE(a.client.OpCreateRoom("", roomWith(MatchKey(10), 7), "Ranking2"));
    ASSERT_TRUE(Pump({&a}, [&] { return a.roomJoined > 0 || !a.failures.empty(); }));
    ASSERT_EQ(a.roomJoined, 1) << a.failures.front();
    // Sixteen of 200 bytes do not; the master refuses before any room is made.
    ASSERT_TRUE(c.client.OpCreateRoom("", roomWith(MatchKey(11), 15), "Ranking2"));
    ASSERT_TRUE(Pump({&c}, [&] { return !c.failures.empty(); }));
    EXPECT_EQ(c.failures.back(), proto::kInvalidParameter);
    // Still on the master, so the request was refused before c was sent on to a game server.
    EXPECT_EQ(c.client.Server(), proto::Role::Master);

    // The second room from this address is the last of its burst; the third is refused.
    Search(b, MatchKey(15));
    ASSERT_TRUE(Pump({&c}, [&] { return c.client.InLobby(); }));
    ASSERT_TRUE(c.client.OpCreateRoom("", MatchRoom(MatchKey(20)), "Ranking2"));
    // The second failure in c's list; the first was the refusal for too many properties.
    ASSERT_TRUE(Pump({&c}, [&] { return c.failures.size() == 2 && c.client.InLobby(); }));
    EXPECT_EQ(c.failures.back(), proto::kTooManyRooms);
    EXPECT_EQ(c.roomJoined, 0);
    // Joining a room is not creating one.
    ASSERT_TRUE(c.client.OpJoinRoom(a.client.CurrentRoom()->Name));
    // A third failure would end the wait as well, so a wrongly refused join shows up at once in
    // the next check.
    ASSERT_TRUE(Pump({&a, &c}, [&] { return c.roomJoined > 0 || c.failures.size() > 2; }));
    EXPECT_EQ(c.roomJoined, 1);
}

// This limit follows a single connection, so the test stays on one game-server connection
// throughout. It uses raw frames to send creations back to back, without the trips between servers
// that a real client makes.
TEST_P(ServiceTest, OneConnectionCreatesOnlyAFewRoomsInARow) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        c.roomsPerMinutePerSession = 1;
        c.roomBurstPerSession = 2;
    });
    auto type = [](proto::Msg m) { return Value(static_cast<std::uint8_t>(m)); };
    J_LoginInfo login;
    login.VersionCode = 100;
    RawPeer master(server.Address());
    ASSERT_TRUE(master.WaitOpen());
    master.Send(Dict{{0, type(proto::Msg::Authenticate)},
                     {1, Value(proto::kVersion)},
                     {2, Value(static_cast<std::uint8_t>(proto::Role::Master))},
                     {3, Value("dev-churn")},
                     {4, Value(login.ToJSON())}});
    ASSERT_TRUE(master.WaitFrames(1));
    ASSERT_EQ(master.m_Frames[0].Bool(1), true);
    // Points into the first frame kept by master, so master must not be polled again before the
    // ticket has been sent below.
    const std::string* ticket = master.m_Frames[0].String(5);
    ASSERT_TRUE(ticket);

    RawPeer game(server.Address());
    ASSERT_TRUE(game.WaitOpen());
    game.Send(Dict{{0, type(proto::Msg::Authenticate)},
                   {1, Value(proto::kVersion)},
                   {2, Value(static_cast<std::uint8_t>(proto::Role::GameServer))},
                   {3, Value("dev-churn")},
                   {8, Value(*ticket)}});
    ASSERT_TRUE(game.WaitFrames(1));
    ASSERT_EQ(game.m_Frames[0].Bool(1), true);
    // Create and leave, create and leave: the third creation in a row is refused.
    for (int i = 0; i < 2; ++i) {
        // Sent without waiting for answers. The server handles one connection's frames in order,
        // so each leave finds the room that the creation before it made.
        game.Send(Dict{{0, type(proto::Msg::CreateRoom)}});
        game.Send(Dict{{0, type(proto::Msg::LeaveRoom)}});
    }
    game.Send(Dict{{0, type(proto::Msg::CreateRoom)}});
    // The sign-in result at index 0, then one answer for each of the five requests. The indexes
    // below rely on nothing else being sent in between.
    ASSERT_TRUE(game.WaitFrames(6));
    const auto& f = game.m_Frames;
    EXPECT_EQ(f[1].Integer(0), static_cast<int>(proto::Msg::RoomJoined));
    EXPECT_EQ(f[2].Integer(0), static_cast<int>(proto::Msg::RoomLeft));
    EXPECT_EQ(f[3].Integer(0), static_cast<int>(proto::Msg::RoomJoined));
    EXPECT_EQ(f[4].Integer(0), static_cast<int>(proto::Msg::RoomLeft));
    // An ASSERT, because the fields read next, the code under key 2 and the text under key 3,
    // belong to this type of message.
    ASSERT_EQ(f[5].Integer(0), static_cast<int>(proto::Msg::JoinFailed));
    EXPECT_EQ(f[5].Integer(2), proto::kTooManyRooms);
    ASSERT_NE(f[5].String(3), nullptr);
    EXPECT_NE(f[5].String(3)->find("rooms"), std::string::npos) << *f[5].String(3);
}

// Runs each case once per backend and ends its name with the parameter, which may hold only
// letters, digits and underscores to be valid there. A new backend name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Backends, ServiceTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

} // namespace
