#pragma once
// What the match side of the online client needs of the connection: the sign-in and room
// state, the game server's requests, the events to the other player and the room calls of
// matchmaking. In the game it is the connection manager (GPhotonManager) and its service
// client; a test installs a recording wire for its World to see what the match side sends
// and to play the connection's state. With no connection manager in the World the default
// wire is never signed in, sends nothing and finishes a disconnect at once.

#include "game/online/service/Protocol.h"
#include "game/online/service/ServiceClient.h"
#include "game/online/service/Value.h"

#include <cstdint>
#include <functional>
#include <string>

class PhotonWire {
public:
    virtual ~PhotonWire() = default;

    // ---- state ----
    virtual bool IsLogined() const = 0; // signed in (GPhotonManager::m_Logined)
    virtual bool InMasterServer() const = 0;
    virtual bool InGameServer() const = 0;
    virtual bool LobbyJoinFailed() const = 0;
    // The room the client is in, or none.
    virtual const svc::RoomInfo* Room() const = 0;
    virtual int LocalActorNumber() const = 0;
    // The service's server time, seconds (the millisecond clock wraps at 2^32).
    virtual double ServerTime() const = 0;
    virtual void SetHeartbeat(bool On) = 0;

    // ---- traffic ----
    virtual bool SendOperation(const svc::Dict& Param, std::uint8_t OpCode) = 0;
    virtual void SendRaiseEvent(std::uint8_t EvtCode, const svc::Value& Content, svc::proto::Receivers Group,
                                bool Reliable) = 0;

    // ---- matchmaking ----
    // Each returns whether the service took the request.
    virtual bool JoinRandomRoom(const svc::Table& Expected, int MaxPlayers, svc::proto::MatchMode Mode,
                                const std::string& Lobby, svc::proto::LobbyType Type) = 0;
    virtual bool CreateRoom(const svc::RoomOptions& Options, const std::string& Lobby,
                            svc::proto::LobbyType Type) = 0;
    // The room is closed to newcomers and hidden from the lobby.
    virtual void CloseRoom() = 0;
    // Disconnects as the player's own logout (the connection manager's Disconnect with
    // bUserLogout); OnDisconnected runs once the connection is gone.
    virtual void Disconnect(std::function<void()> OnDisconnected) = 0;

    // The current World's wire: the one installed, or the connection manager's.
    static PhotonWire& Get();
    // Installs a wire for the current World (nullptr goes back to the connection manager's).
    // The caller keeps it alive until it installs nullptr.
    static void Install(PhotonWire* Wire);
};
