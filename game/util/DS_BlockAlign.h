#pragma once
// Lays the children of m_Pivot out in a row (or a column) one after another, m_Space apart:
// from the pivot onwards (LEFT_UP: rightwards, or downwards in a column), ending at it
// (RIGHT_BOTTOM), or about it (CENTER). Each block is m_BlockSize long, or as long as its
// box collider (times its scale) when m_BlockSize is 0 or less. The room lists, the shop and
// the inventory call UpdateAlign after filling their rows.

#include "engine/core/Transform.h"
#include "game/base/L_Behaviour.h"

class DS_BlockAlign : public L_Behaviour {
public:
    enum class ALIGN { LEFT_UP = 0, RIGHT_BOTTOM = 1, CENTER = 2 };

    eng::Ref<eng::Transform> m_Pivot; // its own object when not set
    bool m_Horizontal = true;
    float m_BlockSize = 0;
    float m_Space = 0;
    bool m_Sort = false;        // order the blocks by name
    bool m_SortInverse = false; // ascending; descending without it
    ALIGN m_Align = ALIGN::LEFT_UP;

    void UpdateAlign();
};
