/*
 * Quits on the exit button, and uses up an Escape press before hiding the shown popup, so the same
 * press is not read again.
 */
#include "game/menus/U_Popup_Exit.h"

#include "engine/core/World.h"

void U_Popup_Exit::OnClicked_Exit() {
    eng::Application::Quit();
}

void U_Popup_Exit::LateUpdate() {
    if (!m_Show || !eng::Input::GetKeyDown(eng::KeyCode::Escape)) return;
    eng::Input::ResetInputAxes();
    Hide();
}
