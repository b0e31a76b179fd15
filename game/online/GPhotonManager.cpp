#include "game/online/GPhotonManager.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/task/Task.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

using STATE = GPhotonManager::STATE;

// The factory tests put in place of the WebSocket transport (one per thread, as worlds are).
thread_local svc::ServiceClient::TransportFactory t_TransportFactory;

double RealNow() {
    return eng::Time::State().realtime;
}

// Frames until `seconds` of real time have passed or `done()` holds, whichever comes first.
// Returns at once when `done()` already holds.
template <class F> eng::Task WaitRealtimeOr(float seconds, F done) {
    const double end = RealNow() + seconds;
    while (!done() && RealNow() < end)
        co_await eng::NextFrame{};
}

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

} // namespace

void GPhotonManager::SetTransportFactory(svc::ServiceClient::TransportFactory Factory) {
    t_TransportFactory = std::move(Factory);
}

// ---- queries ----

bool GPhotonManager::InMasterServer() const {
    return m_Logined && Client().Server() == svc::proto::Role::Master;
}

bool GPhotonManager::InGameServer() const {
    return m_Logined && Client().Server() == svc::proto::Role::GameServer;
}

bool GPhotonManager::IsConnected() const {
    return m_Logined && Client().IsConnectedAndReady();
}

bool GPhotonManager::IsDisconnected() const {
    const svc::ClientState s = Client().State();
    return s == svc::ClientState::Disconnected || s == svc::ClientState::PeerCreated;
}

bool GPhotonManager::InRoom() const {
    return Client().InRoom() && Client().CurrentRoom() != nullptr;
}

// ---- interfaces ----

bool GPhotonManager::Login(const std::string& UserID, const std::string& PlayerName,
                           const std::string& AuthPostData, const std::string& GameVersion) {
    if (m_Logined) return false;
    m_SendHeartbeat = 0;
    m_InRoom = false;
    m_OnJoinedLobby = STATE::NONE;
    m_OnJoinedRoom = STATE::NONE;
    m_InternalForceDisconnect = false;
    m_RoomName.clear();

    svc::ServiceClient& client = Client();
    client.Auth.UserId = UserID;
    client.Auth.PostData = AuthPostData;
    client.NickName = PlayerName;
    client.AppVersion = GameVersion;
    if (m_MasterAddress.empty()) {
        WriteLog("Login : no master server address");
        return false;
    }
    return client.ConnectToMaster(m_MasterAddress);
}

bool GPhotonManager::SendOperation(const svc::Dict& Param, std::uint8_t OpCode) {
    if (!IsConnected()) return false;
    // The service refuses parameters that do not fit in one frame; that is the argument error
    // the caller sees as false. The socket itself is encrypted when the address is wss.
    return Client().OpCustom(OpCode, Param);
}

void GPhotonManager::SendRaiseEvent(std::uint8_t EvtCode, const svc::Value& Content,
                                    svc::proto::Receivers Group, bool sendReliable) {
    if (!InRoom()) return;
    if (!Client().OpRaiseEvent(EvtCode, Content, Group, sendReliable))
        WriteLog("SendRaiseEvent : event " + std::to_string(EvtCode) + " too big, dropped");
}

void GPhotonManager::Disconnect(bool bLeaveRoom, bool bApplicationQuit, bool bUserLogout,
                                std::function<void()> onDisconnected) {
    m_InternalForceDisconnect = true;
    InternalDisconnect(bLeaveRoom, bApplicationQuit, bUserLogout, std::move(onDisconnected));
}

void GPhotonManager::LeaveRoom() {
    if (!InRoom()) return;
    m_OnJoinedLobby = STATE::NONE;
    m_OnJoinedRoom = STATE::NONE;
    m_SendHeartbeat = 0;
    m_InRoom = false;
    m_RoomName.clear();
    Client().OpLeaveRoom(true);
}

void GPhotonManager::AddSendMonoMessageTarget(svc::ServiceListener* Target) {
    assert(Target != nullptr);
    if (std::find(m_Targets.begin(), m_Targets.end(), Target) == m_Targets.end()) m_Targets.push_back(Target);
    Client().AddListener(Target);
}

void GPhotonManager::RemoveSendMonoMessageTarget(svc::ServiceListener* Target) {
    m_Targets.erase(std::remove(m_Targets.begin(), m_Targets.end(), Target), m_Targets.end());
    Client().RemoveListener(Target);
}

void GPhotonManager::AddEventCall(EventCall Call) {
    assert(Call);
    Client().AddEventCallback(std::move(Call));
}

// ---- engine ----

void GPhotonManager::Awake() {
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    GSingleton<GPhotonManager>::Awake();

    // Without a test's factory the service client makes WebSocket connections, each given
    // the disconnect time-out.
    m_Client = std::make_unique<svc::ServiceClient>(t_TransportFactory);
    m_Client->DisconnectTimeoutMs = m_DisconnectTimeoutSec * 1000;

    // The manager hears every callback first, so the flags are current when the targets
    // (the online client) get the same callback.
    m_Client->ClearListeners();
    m_Targets.clear();
    m_Client->AddListener(this);

    if (!eng::AppSettings::isDebugBuild()) m_Log = false;

    AddEventCall([this](std::uint8_t eventCode, const svc::Value&, int) {
        if (eventCode == m_HeartbeatID) m_SendHeartbeat = 0;
    });

    m_Hearbeat = false;
    StartCoroutine(IE_Heartbeat());
}

void GPhotonManager::Update() {
    if (!m_Client) return;
    // A gap between two frames longer than the background time-out means the game was
    // suspended (sent to the background): the server has stopped waiting for this socket
    // long ago, so it is dropped at once and the heartbeat reconnects or rejoins.
    const double now = RealNow();
    if (m_LastUpdateRealtime >= 0 && m_BackgroundTimeoutSec > 0 &&
        now - m_LastUpdateRealtime > m_BackgroundTimeoutSec && !IsDisconnected()) {
        WriteLog("Background timeout : " + std::to_string(static_cast<int>(now - m_LastUpdateRealtime)) +
                 " s");
        m_Client->Drop("the game was paused longer than the background time-out");
    }
    m_LastUpdateRealtime = now;
    m_Client->Service();
}

void GPhotonManager::OnDestroy() {
    if (!m_WillDestroy && m_Client) {
        m_Client->ClearListeners();
        m_Targets.clear();
    }
    GSingleton<GPhotonManager>::OnDestroy();
}

// ---- service callbacks ----

void GPhotonManager::OnJoinedLobby() {
    WriteLog("OnJoinedLobby");
    m_SendHeartbeat = 0;
    m_Event_ReconnectingCount = 0;
    m_InternalForceDisconnect = false;
    m_OnJoinedLobby = STATE::OK;
    m_Logined = true;
    m_InRoom = false;
}

void GPhotonManager::OnJoinedRoom() {
    WriteLog("OnJoinedRoom");
    m_SendHeartbeat = 0;
    m_Event_ReconnectingCount = 0;
    m_Logined = true;
    m_InternalForceDisconnect = false;
    const svc::RoomInfo* room = Client().CurrentRoom();
    m_RoomName = room ? room->Name : std::string();
    m_OnJoinedLobby = STATE::OK;
    m_OnJoinedRoom = STATE::OK;
    m_InRoom = true;
}

void GPhotonManager::OnLeftRoom() {
    WriteLog("OnLeftRoom");
    m_InRoom = false;
}

void GPhotonManager::OnJoinRoomFailed(std::int32_t code, const std::string& message) {
    WriteLog("OnJoinRoomFailed [" + std::to_string(code) + "] " + message);
    // 32746: this user is still active in the room (the old connection has not been dropped
    // yet); the rejoin loop tries again, so the join state is left as it is.
    if (code != svc::proto::kAlreadyActive) m_OnJoinedRoom = STATE::FAILED;
}

void GPhotonManager::OnCreateRoomFailed(std::int32_t code, const std::string& message) {
    WriteLog("OnCreateRoomFailed [" + std::to_string(code) + "] " + message);
}

void GPhotonManager::OnJoinRandomFailed(std::int32_t code, const std::string& message) {
    WriteLog("OnJoinRandomFailed [" + std::to_string(code) + "] " + message);
}

void GPhotonManager::OnDisconnected(const std::string& cause) {
    WriteLog(std::string("OnDisconnected InternalForceDisconnect : ") + TrueFalse(m_InternalForceDisconnect));
    if (!cause.empty()) WriteLog("OnDisconnected cause : " + cause);
    m_OnJoinedLobby = STATE::FAILED;
    m_Logined = false;
}

// ---- disconnecting ----

void GPhotonManager::InternalDisconnect(bool bLeaveRoom, bool bApplicationQuit, bool bUserLogout,
                                        std::function<void()> onDisconnected) {
    if (m_Disconnecting) return;
    if (!IsDisconnected()) {
        if (bUserLogout) {
            m_Hearbeat = false;
            m_SendHeartbeat = 0;
        }
        StartCoroutine(IE_Disconnect(bLeaveRoom, bApplicationQuit, bUserLogout, std::move(onDisconnected)));
        return;
    }
    if (onDisconnected) onDisconnected();
    if (bApplicationQuit) eng::Application::Quit();
}

eng::Task GPhotonManager::IE_Disconnect(bool bLeaveRoom, bool bApplicationQuit, bool bUserLogout,
                                        std::function<void()> onDisconnected) {
    m_Disconnecting = true;
    if (bLeaveRoom && InRoom()) {
        Client().OpLeaveRoom(true);
        co_await WaitRealtimeOr(5.0f, [this] { return !m_InRoom; });
    }
    Client().Disconnect();
    co_await WaitRealtimeOr(5.0f, [this] { return IsDisconnected(); });
    if (!m_Logined) {
        if (bUserLogout) {
            m_OnJoinedLobby = STATE::NONE;
            m_OnJoinedRoom = STATE::NONE;
            m_SendHeartbeat = 0;
            m_InRoom = false;
            m_RoomName.clear();
        }
        if (onDisconnected) onDisconnected();
        if (bApplicationQuit) eng::Application::Quit();
    }
    m_Disconnecting = false;
}

// ---- heartbeat ----

eng::Task GPhotonManager::IE_Heartbeat() {
    WriteLog("IE_Heartbeat : Start");
    m_SendHeartbeat = 0;
    co_await eng::WaitWhile([this] { return !m_Hearbeat; });

    for (;;) {
        if (!m_Hearbeat) {
            co_await eng::NextFrame{};
            continue;
        }
        m_Event_RejoinRoomFailed = false;
        ++m_SendHeartbeat;
        SendOperation(svc::Dict{{0, svc::Value(m_HeartbeatID)}}, 100);
        co_await WaitRealtimeOr(m_Heartbeat_WaitTimeSec, [this] { return m_OnJoinedLobby == STATE::FAILED; });
        if (!m_Hearbeat ||
            (m_SendHeartbeat < m_Heartbeat_MaxNoResponseCount && m_OnJoinedLobby != STATE::FAILED))
            continue;

        WriteLog(std::string("IE_Heartbeat : Timeout , IsInRoom : ") + TrueFalse(m_InRoom));
        m_Event_Reconnecting = true;
        m_SendHeartbeat = 0;

        if (m_OnJoinedRoom == STATE::OK && !m_RoomRejoin) {
            WriteLog("IE_Heartbeat : Does not reconnect");
            m_Hearbeat = false;
            m_InRoom = false;
            InternalDisconnect(false, false, false, {});
            co_await eng::WaitUntil([this] { return IsDisconnected(); });
            m_Event_Reconnecting = false;
            continue;
        }

        if (m_OnJoinedRoom == STATE::OK) {
            // Rejoin the same room as the same actor.
            InternalDisconnect(false, false, false, {});
            for (;;) {
                while (!IsDisconnected())
                    co_await eng::NextFrame{};
                ++m_Event_ReconnectingCount;
                WriteLog("IE_Heartbeat : ReconnectAndRejoin");
                m_OnJoinedLobby = STATE::NONE;
                m_OnJoinedRoom = STATE::NONE;
                const bool accepted =
                    IsConnected() ? Client().OpRejoinRoom(m_RoomName) : Client().ReconnectAndRejoin();
                if (accepted)
                    co_await WaitRealtimeOr(3.0f, [this] { return m_OnJoinedLobby != STATE::NONE; });
                if (m_OnJoinedRoom == STATE::OK) break;
                co_await eng::WaitForSecondsRealtime(1.0f);
                if (m_OnJoinedRoom == STATE::OK) break;
                if (m_OnJoinedLobby == STATE::OK) {
                    // Back on the master but not in the room: the room is gone or the slot
                    // was given up. Stop here; the online client decides what comes next.
                    WriteLog("IE_Heartbeat : ReconnectAndRejoin failed");
                    m_Hearbeat = false;
                    m_InRoom = false;
                    InternalDisconnect(false, false, false, {});
                    while (!IsDisconnected())
                        co_await eng::NextFrame{};
                    m_Event_RejoinRoomFailed = true;
                    break;
                }
                InternalDisconnect(false, false, false, {});
            }
            m_Event_Reconnecting = false;
            continue;
        }

        // Not in a room: back to the master and its lobby, for as long as the heartbeat is on.
        InternalDisconnect(true, false, false, {});
        while (!IsDisconnected())
            co_await eng::NextFrame{};
        WriteLog("IE_Heartbeat : Reconnect");
        for (;;) {
            if (!m_Hearbeat) break;
            m_OnJoinedLobby = STATE::NONE;
            ++m_Event_ReconnectingCount;
            if (Client().ReconnectToMaster())
                co_await WaitRealtimeOr(3.0f, [this] { return m_OnJoinedLobby != STATE::NONE; });
            if (m_OnJoinedLobby == STATE::OK) break;
            co_await eng::WaitForSecondsRealtime(1.0f);
            if (m_OnJoinedLobby == STATE::OK) break;
        }
        m_Event_Reconnecting = false;
    }
}

void GPhotonManager::WriteLog(const std::string& line) const {
    if (m_Log) eng::Log::Info(line);
}
