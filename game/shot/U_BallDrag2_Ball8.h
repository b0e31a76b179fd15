#pragma once
// After an eight-ball ball in hand was closed and before the stroke, a touch on the cue ball
// opens the placement again.

#include "game/base/Singletons.h"

class U_BallDrag2_Ball8 : public L_SingletonNULL<U_BallDrag2_Ball8> {
public:
    unsigned m_Mask = ~0u; // what the touch ray sees: the cue ball's handle

    void Update() override;
};
