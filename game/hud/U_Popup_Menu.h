#pragma once
// The in-game menu, opened by the HUD's menu button and the back key: give up (in a started
// network match) or leave the table. The back key closes it again.

#include "engine/ui/Button.h"
#include "game/menus/DS_Popup.h"

class U_Popup_Menu : public DS_Popup<U_Popup_Menu> {
public:
    eng::Ref<eng::Button> m_Giveup, m_Exit;

    void Show() override;
    void OnClicked_Giveup();
    void OnClicked_Exit();

    void Awake() override;
    void LateUpdate() override;
};
