#pragma once
// The result popup of a network match (the winner, points and prizes, a rematch in private
// matches). Its content comes with the match HUD; the table scene holds it from the start.

#include "game/menus/DS_Popup.h"

class U_Popup_Result : public DS_Popup<U_Popup_Result> {};
