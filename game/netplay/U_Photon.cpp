// U_Photon: creation and start-up. The lobby side is in U_Photon_Partial_Lobby.cpp, the match
// side in U_Photon_Partial_Game.cpp.

#include "game/online/U_Photon.h"

#include "game/netplay/PhotonMatchLink.h"
#include "game/state/MatchLink.h"

U_Photon::U_Photon() = default;
U_Photon::~U_Photon() = default;

void U_Photon::Awake() {
    GSingleton<U_Photon>::Awake();
    if (m_WillDestroy) return;
    m_Link = std::make_unique<PhotonMatchLink>(*this);
    MatchLink::Install(m_Link.get());
}

void U_Photon::Start() {}

void U_Photon::OnDestroy() {
    // Only this object's own link goes; a test may have put another in its place.
    if (m_Link && &MatchLink::Get() == m_Link.get()) MatchLink::Install(nullptr);
    GSingleton<U_Photon>::OnDestroy();
}

// Service callbacks, until the two halves take them over.
void U_Photon::OnJoinedLobby() {}
void U_Photon::OnDisconnected(const std::string&) {}
void U_Photon::OnCustomAuthenticationFailed(const std::string&) {}
