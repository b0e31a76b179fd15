#pragma once
// The one owner of the client's connection to the multiplayer service. It signs in with
// custom authentication, knows whether the client sits on the master server (lobby) or on a
// game server (in a room), sends the game's requests as custom operations, raises events to
// the other players of the room, keeps a heartbeat with the game server and, when the
// heartbeat goes unanswered, reconnects to the master or rejoins the room.
//
// U_Photon is its only client for traffic; other parts read its flags (m_Logined above all)
// and call Disconnect. Everything runs on the main thread: Update() pumps the service client,
// which delivers its callbacks and events there, so the flags below are current in the same
// frame as the callback that changed them.
//
// Lines go to the log only while m_Log is on; it is forced off outside debug builds.

#include "game/base/Singletons.h"
#include "game/online/service/ServiceClient.h"
#include "game/online/service/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Task;
}

class GPhotonManager : public GSingleton<GPhotonManager>, public svc::ServiceListener {
public:
    enum class STATE : std::uint8_t { NONE = 0, OK = 1, FAILED = 2 };

    // ---- settings (set at construction; scene data may override them) ----
    // A pause of the game's frames longer than this (the app in the background) drops the
    // connection when the game resumes; 0: never.
    int m_BackgroundTimeoutSec = 60;
    // A connection that hears nothing from the server for this long (pings included) is lost.
    int m_DisconnectTimeoutSec = 10;
    int m_PlayerTTLSec = 30;
    int m_EmptyRoomTTLSec = 30;
    bool m_RoomRejoin = true;
    float m_Heartbeat_WaitTimeSec = 2.0f;
    int m_Heartbeat_MaxNoResponseCount = 3;
    std::uint8_t m_HeartbeatID = 0;
    bool m_Log = true;
    // The master server's address ("ws://host:port" or "wss://host:port"), set by the online
    // client from the build settings (or by a tool) before Login.
    std::string m_MasterAddress;

    // ---- state ----
    bool m_Logined = false;
    bool m_Hearbeat = false;
    int m_SendHeartbeat = 0;
    bool m_InRoom = false;
    std::string m_RoomName;
    STATE m_OnJoinedLobby = STATE::NONE;
    STATE m_OnJoinedRoom = STATE::NONE;
    bool m_InternalForceDisconnect = false;
    bool m_Event_Reconnecting = false;
    int m_Event_ReconnectingCount = 0;
    bool m_Event_RejoinRoomFailed = false;

    // ---- derived queries ----
    bool InMasterServer() const;
    bool InGameServer() const;
    bool IsConnected() const;
    bool IsDisconnected() const;
    int PlayerTTLms() const { return m_PlayerTTLSec * 1000; }
    int EmptyRoomTTLms() const { return m_EmptyRoomTTLSec * 1000; }

    // ---- interfaces ----
    bool Login(const std::string& UserID, const std::string& PlayerName, const std::string& AuthPostData,
               const std::string& GameVersion);
    bool SendOperation(const svc::Dict& Param, std::uint8_t OpCode);
    void SendRaiseEvent(std::uint8_t EvtCode, const svc::Value& Content, svc::proto::Receivers Group,
                        bool sendReliable);
    void Disconnect(bool bLeaveRoom, bool bApplicationQuit, bool bUserLogout,
                    std::function<void()> onDisconnected = {});
    void LeaveRoom();
    // Receivers of the service's callbacks (lobby and room joined, room left, join failed,
    // disconnected, authentication failed, players entering and leaving). The manager itself
    // is the first; the caller keeps the receiver alive until it removes it.
    void AddSendMonoMessageTarget(svc::ServiceListener* Target);
    void RemoveSendMonoMessageTarget(svc::ServiceListener* Target);
    // Every received event goes to every receiver, in the order they were added.
    using EventCall = std::function<void(std::uint8_t eventCode, const svc::Value& content, int senderId)>;
    void AddEventCall(EventCall Call);

    // The service client itself (the room, the actor numbers, the server time).
    svc::ServiceClient& Client() { return *m_Client; }
    const svc::ServiceClient& Client() const { return *m_Client; }
    // Replaces how the service client opens its connection (tests); call before Login.
    static void SetTransportFactory(svc::ServiceClient::TransportFactory Factory);

    // ---- engine ----
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // ---- service callbacks ----
    void OnJoinedLobby() override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    void OnJoinRoomFailed(std::int32_t code, const std::string& message) override;
    void OnCreateRoomFailed(std::int32_t code, const std::string& message) override;
    void OnJoinRandomFailed(std::int32_t code, const std::string& message) override;
    void OnDisconnected(const std::string& cause) override;

private:
    bool InRoom() const;
    void InternalDisconnect(bool bLeaveRoom, bool bApplicationQuit, bool bUserLogout,
                            std::function<void()> onDisconnected);
    eng::Task IE_Heartbeat();
    eng::Task IE_Disconnect(bool bLeaveRoom, bool bApplicationQuit, bool bUserLogout,
                            std::function<void()> onDisconnected);
    void WriteLog(const std::string& line) const;

    std::unique_ptr<svc::ServiceClient> m_Client;
    std::vector<svc::ServiceListener*> m_Targets;
    bool m_Disconnecting = false;
    double m_LastUpdateRealtime = -1; // real time of the last Update, for the background time-out
};
