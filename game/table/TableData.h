#pragma once
// The values of one table, read from its data file under assets/tables/ (see the README there):
// the map's dimensions, the physics record, the ball bodies, the static geometry and the map
// settings. A file that is missing or malformed is reported with what and where, and the
// caller gets none.

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/rules/GameType.h"
#include "game/table/BALL.h"
#include "game/table/BallPrefab.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TableData {
    std::string m_Name;
    std::vector<GameType> m_GameTypes;

    // D_MapBox.
    eng::Vector3 m_BoxSize{28.435f, 6, 14.22f};
    float m_Radius = 0.615f;
    float m_PocketRadius = 1;
    eng::Vector3 m_PocketOffset{1, 1, 1};
    float m_CenterPocketOffsetZ = 0;
    float m_GapX = 0.875f, m_GapZ = 1.01f, m_XZ_Factor = 0.04f, m_XZ_Factor2 = 0.04f;

    std::vector<float> m_MinVelocityY{0.3f, 0.3f};
    BALL_Values m_Ball;
    BallPrefab m_Body;

    struct Pockets {
        float cornerMouth = 1.02f;      // between the jaw points of a corner pocket
        float cornerHoleRadius = 0.75f; // the hole's circle passes through both jaw points
        float sideMouth = 1.15f;
        float sideHoleRadius = 0.8f;
        float jawRadius = 0.12f;
        float depth = 2;
        float wallHeight = 0.6f; // of the pocket's back above the bed
    };
    struct Geometry {
        float cushionWidth = 0.5f, cushionHeight = 0.37f;
        float railWidth = 1.5f, railHeight = 0.6f;
        float bedMargin = 2.5f; // the bed reaches this far beyond the cushions' noses
        float cushionBounciness = 0.75f, bedBounciness = 0, pocketBounciness = 0.2f;
        std::optional<Pockets> pockets; // eight-ball only
    } m_Geometry;

    std::vector<std::string> m_Materials;
    eng::Color m_Ambient{1, 1, 1, 1};
    std::vector<float> m_RateScales;

    // "tables/<name>.json".
    static std::optional<TableData> Load(std::string_view name);
    // The same from text; `where` names it in messages.
    static std::optional<TableData> Parse(std::string_view text, std::string_view where);
    // The table a game type is played on ("three-cushion", "four-ball", "eight-ball"), or
    // empty for a game the tables do not play.
    static std::string_view TableFor(GameType type);
    static const std::vector<std::string>& TableNames();
};
