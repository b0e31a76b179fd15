/*
 * Turns each child's index in a filtered, optionally sorted list into a local position, keeping
 * the child's z. Update does this only on a pending repositionNow request, which it clears first.
 */
#include "engine/ui/Grid.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <vector>

namespace eng {

void Grid::Update() {
    if (!repositionNow) return;
    repositionNow = false;
    Reposition();
}

void Grid::Reposition() {
    std::vector<GameObject*> cells;
    for (GameObject* c : gameObject()->children())
        if (!hideInactive || c->activeSelf()) cells.push_back(c);
    // Children with equal names keep their sibling order; names compare as strings, so "10" comes
    // before "2".
    if (sorting == Sorting::Alphabetic)
        std::stable_sort(cells.begin(), cells.end(),
                         [](const GameObject* a, const GameObject* b) { return a->name() < b->name(); });
    for (size_t i = 0; i < cells.size(); ++i) {
        int index = static_cast<int>(i);
        int along = maxPerLine > 0 ? index % maxPerLine : index;
        int line = maxPerLine > 0 ? index / maxPerLine : 0;
        Transform* t = cells[i]->transform();
        float z = t->localPosition().z;
        if (arrangement == Arrangement::Horizontal)
            t->SetLocalPosition(
                {cellWidth * static_cast<float>(along), -cellHeight * static_cast<float>(line), z});
        else
            t->SetLocalPosition(
                {cellWidth * static_cast<float>(line), -cellHeight * static_cast<float>(along), z});
    }
}

} // namespace eng
