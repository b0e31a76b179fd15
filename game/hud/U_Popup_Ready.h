#pragma once
// The ready popup of a network match: it introduces the two players when the match is found
// and starts the match after its show time. A stroke is refused while it shows. Its content
// comes with the match HUD; the table scene holds it from the start.

#include "game/menus/DS_Popup.h"

class U_Popup_Ready : public DS_Popup<U_Popup_Ready> {};
