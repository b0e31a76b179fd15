// U_Photon: creation and start-up. The lobby side is in U_Photon_Partial_Lobby.cpp, the match
// side in U_Photon_Partial_Game.cpp.

#include "game/online/U_Photon.h"

#include "game/state/MatchLink.h"

U_Photon::U_Photon() = default;
U_Photon::~U_Photon() = default;

void U_Photon::Awake() {
    GSingleton<U_Photon>::Awake();
}

void U_Photon::Start() {}

void U_Photon::OnDestroy() {
    GSingleton<U_Photon>::OnDestroy();
}

// Service callbacks, until the two halves take them over.
void U_Photon::OnJoinedLobby() {}
void U_Photon::OnJoinedRoom() {}
void U_Photon::OnJoinRoomFailed(std::int32_t, const std::string&) {}
void U_Photon::OnCreateRoomFailed(std::int32_t, const std::string&) {}
void U_Photon::OnJoinRandomFailed(std::int32_t, const std::string&) {}
void U_Photon::OnDisconnected(const std::string&) {}
void U_Photon::OnCustomAuthenticationFailed(const std::string&) {}
void U_Photon::OnPlayerEnteredRoom(const svc::Player&) {}
void U_Photon::OnPlayerLeftRoom(const svc::Player&, bool) {}
