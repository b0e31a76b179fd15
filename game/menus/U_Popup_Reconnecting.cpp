/*
 * Runs Step once on showing and then on each Update: Escape comes first, then the login check, and
 * only a popup that stays open gets its text renewed.
 */
#include "game/menus/U_Popup_Reconnecting.h"

#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"
#include "game/menus/NoticeHooks.h"

void U_Popup_Reconnecting::Awake() {
    m_TextMsg = GO()->GetComponentInChildren<eng::Label>(true);
    DS_Popup::Awake();
}

void U_Popup_Reconnecting::Show() {
    if (m_Show) return;
    DS_Popup::Show();
    // Fills the text without waiting for an Update; if already signed in, the popup starts closing
    // in this same call.
    Step();
}

void U_Popup_Reconnecting::Step() {
    if (eng::Input::GetKeyDown(eng::KeyCode::Escape)) {
        eng::Input::ResetInputAxes(); // consumed: the exit rule must not see it
        Exit();
        return;
    }
    const NoticeHooks& hooks = NoticeHooks::Get();
    if (hooks.IsLoggedIn()) {
        Hide();
        return;
    }
    // At three attempts this reads as the localized word followed by (3).
    if (m_TextMsg)
        m_TextMsg->SetText(
            eng::Format("{0}({1})", {eng::Localization::Get("RECONNECTING"), hooks.ReconnectCount()}));
}

void U_Popup_Reconnecting::Exit() {
    const NoticeHooks& hooks = NoticeHooks::Get();
    if (!hooks.IsLoggedIn()) hooks.UserLogout();
}
