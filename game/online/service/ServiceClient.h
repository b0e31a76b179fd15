#pragma once
// The client of the multiplayer service: what the connection manager drives. It signs in
// on the master with custom authentication, joins the lobby, finds or creates rooms there
// and follows the master to the game server that hosts the room (a second connection,
// signed in with the session ticket the master issued), raises events to the room's
// receiver groups, sends custom operations, reconnects to the master and rejoins the last
// room. It knows at every moment which role its connection has.
//
// Nothing blocks: calls only queue work; every callback and event is delivered on the
// calling thread inside Service(), which the game calls once per frame.

#include "game/online/service/Protocol.h"
#include "game/online/service/Transport.h"
#include "game/online/service/Value.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace svc {

enum class ClientState {
    PeerCreated,        // made, never connected
    ConnectingToMaster, // socket and sign-in on the master
    ConnectedToMaster,  // signed in on the master, ready
    JoiningLobby,
    JoinedLobby,
    ConnectingToGameServer, // following the master to the room's game server
    ConnectedToGameServer,  // signed in on the game server, room operation under way
    Joined,                 // in a room
    Leaving,
    Disconnecting,
    Disconnected,
};

std::string_view ClientStateName(ClientState state);

struct Player {
    int Number = 0;     // actor number in the room
    std::string UserId; // empty unless the room publishes user ids
    std::string Name;
    bool Inactive = false;
};

struct RoomInfo {
    std::string Name;
    int MaxPlayers = 0;
    bool Open = true;
    bool Visible = true;
    Table Properties;
    std::map<int, Player> Players;
    int MasterActor = 0;
    int PlayerCount() const { return static_cast<int>(Players.size()); }
};

struct RoomOptions {
    int MaxPlayers = 2;
    bool IsVisible = true;
    bool IsOpen = true;
    bool PublishUserId = false;
    Table CustomRoomProperties;
    std::vector<std::string> CustomRoomPropertiesForLobby;
};

struct AuthValues {
    std::string UserId;
    std::string PostData;           // custom-authentication post data (a JSON text)
    std::string AccountToken;       // issued by the server at the first sign-in of a guest id
    std::string PlatformCredential; // for platform ids
};

// Receivers of the client's callbacks; every method has an empty default.
class ServiceListener {
public:
    virtual ~ServiceListener() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    virtual void OnCreateRoomFailed(std::int32_t /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(std::int32_t /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(std::int32_t /*code*/, const std::string& /*message*/) {}
    virtual void OnDisconnected(const std::string& /*cause*/) {}
    virtual void OnCustomAuthenticationFailed(const std::string& /*reason*/) {}
    virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
    virtual void OnPlayerLeftRoom(const Player& /*player*/, bool /*inactive*/) {}
    // A new account token to keep in the player's settings for later sign-ins.
    virtual void OnAccountTokenIssued(const std::string& /*token*/) {}
    virtual void OnRequestRefused(std::uint8_t /*messageType*/, proto::RefuseReason /*reason*/,
                                  const std::string& /*text*/) {}
};

// An event of the room or a server message: code, content, sender actor (0: the server).
using EventCallback = std::function<void(std::uint8_t code, const Value& content, int senderId)>;

class ServiceClient {
public:
    using TransportFactory = std::function<std::unique_ptr<Transport>()>;

    explicit ServiceClient(TransportFactory factory = {});
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    AuthValues Auth;
    std::string NickName;
    std::string AppVersion;
    // Join the lobby (the last one joined, else `Lobby`) whenever the client is signed in on
    // the master: at the first sign-in, after a room and after a reconnect.
    bool AutoJoinLobby = true;
    // Given to each new WebSocket connection (when no factory was passed): a connection that
    // hears nothing from the server for this long, not even the answer to a ping, is lost.
    int DisconnectTimeoutMs = 30000;
    std::string Lobby;
    proto::LobbyType LobbyKind = proto::LobbyType::Default;

    // Connection. Each returns whether the request was accepted (the client must be
    // disconnected or never connected).
    bool ConnectToMaster(const std::string& address);
    bool ReconnectToMaster();
    // Straight back to the last game server, rejoining the last room as the same actor.
    bool ReconnectAndRejoin();
    void Disconnect();
    // Drops the connection at once, without the close handshake, for a socket known to be
    // dead (the game was paused longer than the server keeps a silent peer). The
    // disconnection, with `reason` as its cause, is reported at the next Service().
    void Drop(const std::string& reason);

    // Master operations (need ConnectedToMaster or JoinedLobby).
    bool OpJoinLobby(const std::string& lobby = {}, proto::LobbyType type = proto::LobbyType::Default);
    // Exact match on every entry of `expected` (text values) against the rooms' lobby
    // properties; `maxPlayers` 0 accepts any room size.
    bool OpJoinRandomRoom(const Table& expected, int maxPlayers, proto::MatchMode mode,
                          const std::string& lobby, proto::LobbyType type = proto::LobbyType::SqlLobby);
    bool OpCreateRoom(const std::string& name, const RoomOptions& options, const std::string& lobby,
                      proto::LobbyType type = proto::LobbyType::SqlLobby);
    bool OpJoinRoom(const std::string& name);
    bool OpRejoinRoom(const std::string& name);

    // Room operations (need Joined).
    bool OpLeaveRoom(bool becomeInactive);
    bool SetRoomOpen(bool open);
    bool SetRoomVisible(bool visible);
    bool OpRaiseEvent(std::uint8_t code, const Value& content, proto::Receivers receivers, bool reliable);

    // A custom operation on whichever server the client is signed in to. False when not
    // connected and ready, or when the parameters do not fit in one frame.
    bool OpCustom(std::uint8_t operationCode, const Dict& parameters);
    // Refreshes the server-time estimate (also done at each sign-in).
    bool FetchServerTime();
    // The server's millisecond clock as estimated here (wraps like a 32-bit counter).
    std::int32_t ServerTimestamp() const;

    // Per frame, on the main thread: reads what arrived and fires the callbacks.
    void Service();

    ClientState State() const { return m_State; }
    proto::Role Server() const { return m_Role; }
    bool IsConnected() const;
    bool IsConnectedAndReady() const;
    bool InLobby() const { return m_State == ClientState::JoinedLobby; }
    bool InRoom() const { return m_State == ClientState::Joined && m_Room.has_value(); }
    const RoomInfo* CurrentRoom() const { return m_Room ? &*m_Room : nullptr; }
    int LocalActorNumber() const { return m_LocalActor; }
    const std::string& LastRoomName() const { return m_LastRoomName; }
    const std::string& MasterAddress() const { return m_MasterAddress; }
    const std::string& GameServerAddress() const { return m_GameServerAddress; }

    void AddListener(ServiceListener* listener);
    void RemoveListener(ServiceListener* listener);
    void ClearListeners() { m_Listeners.clear(); }
    void AddEventCallback(EventCallback callback) { m_EventCallbacks.push_back(std::move(callback)); }

private:
    struct Pending {
        proto::Msg Op = proto::Msg::JoinRoom;
        std::string RoomName;
        RoomOptions Options;
        std::string Lobby;
        proto::LobbyType LobbyKind = proto::LobbyType::SqlLobby;
        bool Rejoin = false;
    };
    struct Failure {
        proto::Msg Op;
        std::int32_t Code;
        std::string Message;
    };

    void Open(const std::string& address, proto::Role role);
    void SendMsg(const Dict& msg);
    void OnTransportEvent(TransportEvent& e);
    void OnMessage(const Dict& msg);
    void OnAuthResult(const Dict& msg);
    void OnGoToGameServer(const Dict& msg);
    void OnJoinFailed(const Dict& msg);
    void OnRoomJoined(const Dict& msg);
    void OnClosed(const std::string& reason);
    void BackToMaster();
    void SendPending();
    void ReportFailure(const Failure& f);
    template <class F> void Notify(F&& f);
    static std::int64_t NowMs();

    TransportFactory m_Factory;
    std::unique_ptr<Transport> m_Transport;
    std::vector<TransportEvent> m_Events;
    ClientState m_State = ClientState::PeerCreated;
    proto::Role m_Role = proto::Role::None;   // role of the current connection, once signed in
    proto::Role m_Target = proto::Role::None; // role being connected to
    bool m_Authenticated = false;
    bool m_UserDisconnect = false;
    std::optional<std::string> m_DropReason;
    std::string m_MasterAddress;
    std::string m_GameServerAddress;
    std::string m_Ticket;
    std::uint64_t m_Generation = 0; // bumped whenever the transport is replaced
    std::optional<Pending> m_Pending;
    std::optional<Failure> m_FailureAfterMaster;
    std::optional<RoomInfo> m_Room;
    int m_LocalActor = 0;
    std::string m_LastRoomName;
    std::int64_t m_ServerOffsetMs = 0;
    std::vector<ServiceListener*> m_Listeners;
    std::vector<EventCallback> m_EventCallbacks;
};

// "C0='text'" (and several such terms joined by AND) as the exact-match table the service
// takes; '' inside a quoted text stands for one quote. Empty for anything else.
std::optional<Table> ParseEqualityFilter(std::string_view filter);

} // namespace svc
