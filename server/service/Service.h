#pragma once
// The room-based multiplayer service: sessions and their sign-in, the master role (lobby,
// room directory, matchmaking) and the game-server role (rooms, actors, inactive players
// and rejoin, events to receiver groups, room flags). One process may hold both roles; a
// client always learns which role its connection has, and the master sends it to the
// game-server address for every room operation.
//
// Everything here runs on the server's network thread: no locks.

#include "server/service/EventLog.h"
#include "server/service/GameHooks.h"
#include "server/service/RateBuckets.h"
#include "server/service/Room.h"
#include "server/service/RoomDirectory.h"
#include "server/transport/Connection.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

namespace srv {

struct ServiceOptions {
    bool MasterRole = true;
    bool GameServerRole = true;
    std::string GameServerAddress; // ws[s]://host:port/ handed out by the master
    int PlayerTtlMs = 30000;
    int EmptyRoomTtlMs = 30000;
    int TicketTtlMs = 3600000;
    int AuthTimeoutMs = 10000;
    double RequestsPerSecond = 120;
    double RequestBurst = 240;
    // What a connection may send before its sign-in is done (the Authenticate included);
    // more closes it before the frame is decoded.
    int MaxFramesBeforeSignIn = 8;
    std::size_t MaxBytesBeforeSignIn = 16 * 1024;
    // Rooms a remote address and a connection may create, and what one room may hold: each
    // room is kept for the empty-room time-to-live after its last player left.
    CreationRate RoomsPerAddress{600, 300};
    CreationRate RoomsPerSession{20, 10};
    std::size_t MaxRoomPropertyBytes = 4096;
};

struct ServiceCounts {
    int MasterSessions = 0; // signed in on the master role
    int GameSessions = 0;   // signed in on the game-server role
    int Rooms = 0;
    int PlayersInRooms = 0; // active actors
};

class Service final : public ConnectionHandler {
public:
    Service(ServiceOptions options, GameHooks& game, EventLog& log);
    ~Service() override;

    void OnOpen(const std::shared_ptr<Connection>& connection) override;
    void OnFrame(Connection& connection, std::string_view frame) override;
    void OnClose(Connection& connection, std::string_view reason) override;

    // Expires inactive players, empty rooms, tickets and connections that never signed in.
    // The server calls it about ten times a second.
    void Tick(Clock::time_point now);

    // A server message (an event from actor 0) to one session; false when it is gone.
    bool SendEvent(std::uint64_t sessionId, std::uint8_t code, svc::Value content);
    // Closes every connection (server shutdown).
    void CloseAll(std::string_view reason);

    ServiceCounts Counts() const;
    void ForEachRoom(const std::function<void(const Room&)>& visit) const;
    // Milliseconds since the service started, wrapping like a 32-bit counter.
    std::int32_t ServerTime() const;

    void SetGameServerAddress(std::string address) { m_Options.GameServerAddress = std::move(address); }
    // New limits and times-to-live from a reload of the configuration, for what comes from now
    // on (a player already inactive keeps the time it was given); the roles and the game-server
    // address stay as they are.
    void SetOptions(const ServiceOptions& options);

private:
    enum class AuthState { None, Pending, Done };
    struct Session {
        std::shared_ptr<Connection> Conn;
        AuthState Auth = AuthState::None;
        svc::proto::Role Role = svc::proto::Role::None;
        std::string UserId;
        std::string Name;
        std::string Lobby;
        bool InLobby = false;
        std::string RoomName; // empty when not in a room
        int ActorNumber = 0;
        Clock::time_point OpenedAt;
        double Tokens = 0;
        Clock::time_point TokensAt;
        Clock::time_point LastRefusal{};
        int FramesBeforeSignIn = 0;
        std::size_t BytesBeforeSignIn = 0;
        TokenBucket RoomsCreated;
    };
    struct Ticket {
        std::string UserId;
        std::string Name;
        Clock::time_point ExpiresAt;
    };

    // `msg` is the decoded frame, which the handler may take parts of (a relayed event's content).
    void Dispatch(Session& s, svc::Dict& msg);
    void OnAuthenticate(Session& s, const svc::Dict& msg);
    void OnJoinLobby(Session& s, const svc::Dict& msg);
    void OnJoinRandom(Session& s, const svc::Dict& msg);
    void OnCreateRoom(Session& s, const svc::Dict& msg);
    void OnJoinRoom(Session& s, const svc::Dict& msg);
    void OnLeaveRoom(Session& s, const svc::Dict& msg);
    void OnSetRoomFlags(Session& s, const svc::Dict& msg);
    void OnRaiseEvent(Session& s, svc::Dict& msg);
    void OnOperation(Session& s, const svc::Dict& msg);
    void OnServerTime(Session& s, const svc::Dict& msg);

    void Send(Session& s, const svc::Dict& msg, bool reliable = true);
    void Refuse(Session& s, std::uint8_t type, svc::proto::RefuseReason reason, std::string_view text);
    void JoinFailed(Session& s, svc::proto::Msg op, std::int32_t code, std::string_view message);
    void SendRoomJoined(Session& s, Room& room);
    void BroadcastToRoom(Room& room, const svc::Dict& msg, int exceptActor);
    // The session's actor leaves `room`: kept inactive for the player time-to-live when
    // `inactive`, removed otherwise.
    void LeaveRoom(Session* s, Room& room, Actor& actor, bool inactive);
    void RemoveActor(Room& room, int number);
    void DestroyRoom(const std::string& name);
    Room* FindRoom(const std::string& name);
    Session* FindSession(std::uint64_t id);
    bool TakeToken(Session& s, Clock::time_point now);
    std::string NewId(std::size_t bytes);

    ServiceOptions m_Options;
    GameHooks& m_Game;
    EventLog& m_Log;
    Clock::time_point m_Start;
    std::unordered_map<std::uint64_t, Session> m_Sessions;
    std::unordered_map<std::string, std::unique_ptr<Room>> m_Rooms;
    std::unordered_map<std::string, Ticket> m_Tickets;
    std::unordered_map<std::string, std::string> m_TicketOfUser;
    RoomDirectory m_Directory;
    RateBuckets m_RoomsPerAddress;
    std::uint64_t m_RoomSequence = 0;
    std::mt19937_64 m_Random;
};

} // namespace srv
