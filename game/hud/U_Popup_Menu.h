#pragma once
// The in-game menu (give up, or leave the table), opened by the HUD's menu button and the back
// key; the back key closes it again. Its buttons come with the match HUD.

#include "engine/core/Input.h"
#include "game/menus/DS_Popup.h"

class U_Popup_Menu : public DS_Popup<U_Popup_Menu> {
public:
    void LateUpdate() override {
        if (m_Show && eng::Input::GetKeyDown(eng::KeyCode::Escape)) {
            eng::Input::ResetInputAxes();
            Hide();
        }
    }
};
