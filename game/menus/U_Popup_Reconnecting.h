#pragma once
// Shown while the connection to the service is being restored: counts the attempts, closes
// itself once signed in again, and the back key gives up (logging out when not signed in).

#include "engine/ui/Label.h"
#include "game/menus/DS_Popup.h"

class U_Popup_Reconnecting : public DS_Popup<U_Popup_Reconnecting> {
public:
    eng::Ref<eng::Label> m_TextMsg; // the first label below it

    void Show() override;
    void Exit();

    void Awake() override;
    void Update() override { Step(); }

private:
    void Step();
};
