#pragma once
// A long list shown with a few item objects: the children of this object are laid out one
// itemSize apart (downwards when vertical, rightwards when horizontal), and as the scroll
// view moves, an item that leaves the window on one side is moved to the other side and
// given the index of the row it now shows. onInitializeItem fills an item for its row.
//
// Rows are numbered from 0 at the start; minIndex..maxIndex (inclusive) bound the rows
// (an item is never moved to a row outside them, and an item on such a row is hidden);
// minIndex == maxIndex means no bound.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

#include <functional>

namespace eng {

class ScrollView;

class RecyclingList : public Behaviour {
public:
    int itemSize = 100;
    bool horizontal = false;
    int minIndex = 0;
    int maxIndex = 0;
    std::function<void(GameObject* item, int wrapIndex, int realIndex)> onInitializeItem;

    // Lays the items out from row 0 again and fills each.
    void SortBasedOnScrollMovement();
    // Moves items that left the window to the other side and refills them.
    void WrapContent();
    // The row an item shows now.
    int RealIndexOf(const GameObject* item) const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override { WrapContent(); }

private:
    bool InRange(int realIndex) const {
        return minIndex == maxIndex || (realIndex >= minIndex && realIndex <= maxIndex);
    }
    void Fill(GameObject* item, int wrapIndex);

    Ref<ScrollView> m_ScrollView;
    int m_MoveHandler = 0;
};

} // namespace eng
