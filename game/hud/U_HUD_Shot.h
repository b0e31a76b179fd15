#pragma once
// The power control: the player pulls a drag back and lets go, the cue model strikes and the
// stroke is played with that power. This part holds the flag the game state reads (a drag is in
// progress, so the back key is ignored); the drag itself comes with the match HUD.

#include "game/base/Singletons.h"

class U_HUD_Shot : public L_SingletonNULL<U_HUD_Shot> {
public:
    bool m_FirstIn = false; // a power drag is in progress
};
