/*
 * Asks NoticeHooks for the store page, either in place of the notice or as it closes.
 */
#include "game/menus/U_Popup_NewVersion.h"

#include "engine/core/Screen.h"
#include "game/menus/NoticeHooks.h"
#include "game/util/DS_Application.h"

namespace {
bool OnIOS() {
    if (DS_Application* app = DS_Application::S()) return app->IsIOS();
    return eng::AppSettings::platform() == eng::RuntimePlatform::IPhonePlayer;
}
} // namespace

void U_Popup_NewVersion::Show() {
    if (OnIOS()) {
        NoticeHooks::Get().OpenStorePage();
        return;
    }
    DS_Popup::Show();
}

void U_Popup_NewVersion::Hide() {
    // Read before the base clears it, so a second tap during the closing animation does not open
    // the page again.
    bool wasShown = m_Show;
    DS_Popup::Hide();
    if (wasShown) NoticeHooks::Get().OpenStorePage();
}
