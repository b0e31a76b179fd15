#pragma once
// The in-game HUD. For now only the two values the table reads: the shot's cut/follow value
// and the throw slider the table backs up and restores; the HUD itself comes with the HUD.

#include "game/base/Singletons.h"

class U_HUD : public L_SingletonNULL<U_HUD> {
public:
    float m_CutFollow = 0.5f;   // the stroke's cut/follow value, 0 to 1
    float m_ThrowSlider = 0.5f; // the value of the cut/follow slider
};
