#pragma once
// In the game scene: loads the table map of the current match (its scene is named after the
// game type) additively, after making the table's physics record from the map settings.

#include "game/base/L_Behaviour.h"
#include "game/rules/GameType.h"

class U_MapLoader : public L_Behaviour {
public:
    GameType m_Type = GameType::NONE;
    void Awake() override;
};
