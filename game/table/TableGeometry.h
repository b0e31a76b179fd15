#pragma once
// The static geometry of a table, made from its data: the bed named "bottom" (with holes under
// the pockets), the cushions tagged "cushion", for eight-ball the rounded jaws (tagged
// "cushion") and the pockets tagged "Pocket" (a wall and floor under each hole, and the back
// above the bed), and the rails behind the cushions.

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsMaterial.h"
#include "game/table/TableData.h"

#include <memory>

struct TableGeometry {
    std::shared_ptr<eng::PhysicsMaterial> m_BedMaterial;
    std::shared_ptr<eng::PhysicsMaterial> m_CushionMaterial;
    std::shared_ptr<eng::PhysicsMaterial> m_PocketMaterial;

    // Builds it all under `root` (at the table's origin).
    static TableGeometry Build(const TableData& data, eng::GameObject* root);
};
