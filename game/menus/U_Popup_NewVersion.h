#pragma once
// Tells the player a newer build is out; closing it, in any way, opens the game's store page.
// On iOS the store page opens at once, without the popup.

#include "game/menus/DS_Popup.h"

class U_Popup_NewVersion : public DS_Popup<U_Popup_NewVersion> {
public:
    void Show() override;
    void Hide() override;
};
