#pragma once
// "Quit the game?": the back key outside a match shows it, the back key again hides it, its
// exit button quits.

#include "game/menus/DS_Popup.h"

class U_Popup_Exit : public DS_Popup<U_Popup_Exit> {
public:
    void OnClicked_Exit();
    void LateUpdate() override;
};
