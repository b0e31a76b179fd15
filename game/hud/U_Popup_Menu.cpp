#include "game/hud/U_Popup_Menu.h"

#include "engine/core/Input.h"
#include "game/online/U_Photon.h"
#include "game/state/MatchLink.h"
#include "game/state/U_State.h"

void U_Popup_Menu::Awake() {
    DS_Popup<U_Popup_Menu>::Awake();
    if (m_Giveup) m_Giveup->onClick.Add([this] { OnClicked_Giveup(); }, this, "OnClicked_Giveup");
    if (m_Exit) m_Exit->onClick.Add([this] { OnClicked_Exit(); }, this, "OnClicked_Exit");
}

void U_Popup_Menu::Show() {
    if (m_Show) return;
    DS_Popup<U_Popup_Menu>::Show();
    U_State* state = U_State::S();
    bool started = state && state->m_NetworkGamePlaying && state->m_MatchStart;
    if (m_Giveup) m_Giveup->gameObject()->SetActive(started);
    if (m_Exit) m_Exit->gameObject()->SetActive(!started);
}

void U_Popup_Menu::LateUpdate() {
    if (m_Show && eng::Input::GetKeyDown(eng::KeyCode::Escape)) {
        eng::Input::ResetInputAxes();
        Hide();
    }
}

void U_Popup_Menu::OnClicked_Giveup() {
    MatchLink::Get().Send_Giveup();
    OnClicked_Exit();
}

void U_Popup_Menu::OnClicked_Exit() {
    U_State* state = U_State::S();
    if (!state) return;
    if (state->m_OfflineMode) {
        state->LoadLevel("logo");
    } else if (MatchLink::Get().IsSignedIn() && state->m_SingleGame && !state->m_NetworkGamePlaying) {
        U_Photon* photon = U_Photon::S();
        MatchLink::Get().Send_SingleGame(0, photon ? photon->m_GameType.GetGameType() : GameType::NONE);
        state->LoadLevel("main");
    } else {
        MatchLink::Get().GoMasterServer();
        Hide();
    }
}
