#pragma once
// The point the real camera looks at during a shot: it starts on the cue ball and drifts to the
// table's centre, so the view opens up as the balls run.

#include "game/base/Singletons.h"

class U_CenterPos : public L_Singleton<U_CenterPos> {
public:
    float m_Speed = 1;

    void StartMove();
    void Update() override;
};
