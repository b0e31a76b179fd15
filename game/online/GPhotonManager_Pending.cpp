// Scaffolding while the connection manager is written: empty definitions so the game links.
// GPhotonManager.cpp replaces this file.

#include "game/online/GPhotonManager.h"

#include "engine/task/Task.h"

bool GPhotonManager::InMasterServer() const {
    return false;
}
bool GPhotonManager::InGameServer() const {
    return false;
}
bool GPhotonManager::IsConnected() const {
    return false;
}
bool GPhotonManager::IsDisconnected() const {
    return true;
}
bool GPhotonManager::Login(const std::string&, const std::string&, const std::string&, const std::string&) {
    return false;
}
bool GPhotonManager::SendOperation(const svc::Dict&, std::uint8_t) {
    return false;
}
void GPhotonManager::SendRaiseEvent(std::uint8_t, const svc::Value&, svc::proto::Receivers, bool) {}
void GPhotonManager::Disconnect(bool, bool, bool, std::function<void()>) {}
void GPhotonManager::LeaveRoom() {}
void GPhotonManager::AddSendMonoMessageTarget(svc::ServiceListener*) {}
void GPhotonManager::RemoveSendMonoMessageTarget(svc::ServiceListener*) {}
void GPhotonManager::AddEventCall(EventCall) {}
void GPhotonManager::SetTransportFactory(svc::ServiceClient::TransportFactory) {}
void GPhotonManager::Awake() {
    GSingleton<GPhotonManager>::Awake();
}
void GPhotonManager::Update() {}
void GPhotonManager::OnDestroy() {
    GSingleton<GPhotonManager>::OnDestroy();
}
void GPhotonManager::OnJoinedLobby() {}
void GPhotonManager::OnJoinedRoom() {}
void GPhotonManager::OnLeftRoom() {}
void GPhotonManager::OnJoinRoomFailed(std::int32_t, const std::string&) {}
void GPhotonManager::OnCreateRoomFailed(std::int32_t, const std::string&) {}
void GPhotonManager::OnJoinRandomFailed(std::int32_t, const std::string&) {}
void GPhotonManager::OnDisconnected(const std::string&) {}
bool GPhotonManager::InRoom() const {
    return false;
}
void GPhotonManager::InternalDisconnect(bool, bool, bool, std::function<void()>) {}
eng::Task GPhotonManager::IE_Heartbeat() {
    co_return;
}
eng::Task GPhotonManager::IE_Disconnect(bool, bool, bool, std::function<void()>) {
    co_return;
}
void GPhotonManager::WriteLog(const std::string&) const {}
