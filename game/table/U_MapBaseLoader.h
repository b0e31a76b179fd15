#pragma once
// In every table map: removes the editor's helper objects and then itself. A map opened on
// its own (not inside the game scene) would ask the game state to load the game scene.

#include "game/base/L_Behaviour.h"
#include "game/rules/GameType.h"

class U_MapBaseLoader : public L_Behaviour {
public:
    GameType m_Type = GameType::NONE;
    void Awake() override;
};
