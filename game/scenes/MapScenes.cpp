/*
 * Turns a fixed list of game types into loadable scenes and builds each one from its table's data
 * when the World asks for it. Registration stores one builder per type. A builder loads the data
 * first, then hangs the map box, the table, the ball parents, the rack and the base loader under
 * one root object, so the data reaches the box, the geometry and the rack from a single read.
 */
#include "game/scenes/MapScenes.h"

#include "engine/core/Log.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/TableData.h"
#include "game/table/TableGeometry.h"
#include "game/table/U_MapBaseLoader.h"

using namespace eng;

namespace {

const GameType kMapTypes[] = {
    GameType::RANKING_WORLD_LARGE_CUSHION3,
    GameType::PRACTICE_WORLD_LARGE_CUSHION3,
    GameType::RANKING_KOR_MEDIUM_BALL4,
    GameType::PRACTICE_KOR_MEDIUM_BALL4,
    GameType::RANKING_BALL8,
    GameType::PRACTICE_BALL8,
};

} // namespace

std::vector<std::string> MapSceneNames() {
    std::vector<std::string> names;
    for (GameType t : kMapTypes)
        names.emplace_back(GameTypeName(t));
    return names;
}

void RegisterMapScenes(World& world) {
    // The lambda captures the type by value, because it outlives this loop.
    for (GameType t : kMapTypes)
        world.RegisterScene(GameTypeName(t), [t](World& w) { BuildMapScene(w, t); });
}

bool BuildMapScene(World& world, GameType type) {
    // Loading comes before any object is created, so a failed read leaves the scene without a
    // half-built map.
    const std::optional<TableData> data = TableData::Load(TableData::TableFor(type));
    if (!data) {
        Log::Warning(std::string("map ") + GameTypeName(type) + ": the table's data cannot be read");
        return false;
    }
    GameObject* root = world.CreateObject("Map");

    root->AddComponentWith<D_MapBox>([&](D_MapBox& box) {
        box.m_Type = type;
        box.m_BoxSize = data->m_BoxSize;
        box.m_Radius = data->m_Radius;
        box.m_PocketRadius = data->m_PocketRadius;
        box.m_PocketOffset = data->m_PocketOffset;
        box.m_CenterPocketOffsetZ = data->m_CenterPocketOffsetZ;
        box.m_GapX = data->m_GapX;
        box.m_GapZ = data->m_GapZ;
        box.m_XZ_Factor = data->m_XZ_Factor;
        box.m_XZ_Factor2 = data->m_XZ_Factor2;
    });

    GameObject* table = world.CreateObject("Table", root);
    TableGeometry::Build(*data, table);

    GameObject* pivot = world.CreateObject("Balls", root);
    GameObject* inHand = world.CreateObject("BallInHand", root);
    GameObject* rackObject = world.CreateObject("Rack", root);
    rackObject->AddComponentWith<T_BallPosition>([&](T_BallPosition& rack) {
        // The data is const, so controller is switched on in a copy, which then fills all three
        // templates.
        BallPrefab prefab = data->m_Body;
        prefab.controller = true;
        rack.m_BallTemplates = {prefab, prefab, prefab};
        rack.m_Pivot = pivot->transform();
        rack.m_BallInHand = inHand->transform();
        rack.m_MinVelocityY = data->m_MinVelocityY;
    });

    world.CreateObject("MapBaseLoader", root)->AddComponentWith<U_MapBaseLoader>([&](U_MapBaseLoader& l) {
        l.m_Type = type;
    });
    return true;
}
