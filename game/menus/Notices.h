#pragma once
// The notices every scene with menus has (wait indicator, message box, confirmation, toast,
// reconnecting notice, maintenance banner, new-version notice, exit confirmation) and the
// registry that lists them, built into a scene under its UI root. A scene builder calls
// Notices::Build inside its World::Build and adds its own popups to registry->m_List.

#include "engine/core/GameObject.h"
#include "game/menus/DS_ObjectManager.h"
#include "game/menus/U_Popup_AreYouSure.h"
#include "game/menus/U_Popup_Exit.h"
#include "game/menus/U_Popup_Message.h"
#include "game/menus/U_Popup_NewVersion.h"
#include "game/menus/U_Popup_Reconnecting.h"
#include "game/menus/U_Popup_ServerMaintenance.h"
#include "game/menus/U_Popup_Wait.h"
#include "game/menus/U_Toast.h"

struct Notices {
    DS_ObjectManager* registry = nullptr;
    U_Popup_Wait* wait = nullptr;
    U_Popup_Message* message = nullptr;
    U_Popup_AreYouSure* areYouSure = nullptr;
    U_Toast* toast = nullptr;
    U_Popup_Reconnecting* reconnecting = nullptr;
    U_Popup_ServerMaintenance* maintenance = nullptr;
    U_Popup_NewVersion* newVersion = nullptr;
    U_Popup_Exit* exit = nullptr;

    static Notices Build(eng::GameObject* uiRoot);
};
