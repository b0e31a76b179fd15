#pragma once
// The spin control. For now only the spin point that the table backs up with each shot and
// puts back on undo; the control itself comes with the cue controls.

#include "engine/math/Vector3.h"
#include "game/base/Singletons.h"

class U_UI_Aim : public L_SingletonNULL<U_UI_Aim> {
public:
    eng::Vector3 m_Point; // local position of the spin point on the ball picture
};
