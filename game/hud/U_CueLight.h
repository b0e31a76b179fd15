#pragma once
// A light of the table scene that rides on the cue: once started it shines at intensity 2 and,
// as soon as the HUD and the cue exist, makes itself a child of the cue's object; then it is
// done and removes its behaviour.

#include "game/base/L_Behaviour.h"

class U_CueLight : public L_Behaviour {
public:
    float m_Intensity = 0;
    void Start() override { m_Intensity = 2; }
    void Update() override;
};
