#pragma once
// The settings of each table map, kept in the game scene: per game type the ball materials,
// the ambient light, the top-view camera's scale table and the template of the table's physics
// record. Read from the tables' data files (assets/tables/).

#include "engine/math/Color.h"
#include "game/base/Singletons.h"
#include "game/rules/GameType.h"
#include "game/table/BALL.h"

#include <string>
#include <vector>

class U_MapSettings : public L_SingletonNULL<U_MapSettings> {
public:
    struct INFO {
        std::string m_MapName; // the name of a game type
        GameType m_Type = GameType::NONE;
        std::vector<std::string> m_Materials; // ball materials, by colour index
        eng::Color m_Ambient{1, 1, 1, 1};
        std::vector<float> rateScales; // the top-view camera's scale table
        BALL_Values m_Ball;            // the table's physics record
    };
    std::vector<INFO> m_Info;

    // The entry of the current match's game type; a new entry with its defaults when none.
    INFO Get() const;
    INFO Get(GameType type) const;
    // Fills m_Info from the tables' data files; false (with a warning) when one is unreadable.
    bool LoadFromAssets();
};
