/*
 * Turns the children of one transform into a line of blocks. A first pass measures them in their
 * final order, the alignment turns the total into a starting offset, and a last pass steps from
 * centre to centre. No layout is remembered, so it must run again after children are added,
 * renamed or resized.
 */
#include "game/util/DS_BlockAlign.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIBoxCollider.h"

#include <algorithm>
#include <vector>

void DS_BlockAlign::UpdateAlign() {
    eng::Transform* pivot = m_Pivot ? m_Pivot.Get() : TR();
    if (!pivot) return;
    std::vector<eng::GameObject*> blocks = pivot->gameObject()->children();
    if (blocks.empty()) return;
    if (m_Sort)
        std::stable_sort(blocks.begin(), blocks.end(),
                         [this](const eng::GameObject* a, const eng::GameObject* b) {
                             return m_SortInverse ? a->name() < b->name() : a->name() > b->name();
                         });

    std::vector<float> lengths;
    float total = 0;
    for (eng::GameObject* b : blocks) {
        float length = m_BlockSize;
        if (length <= 0) {
            length = 0;
            // A block without a box collider counts as 0 long but still takes up m_Space.
            if (const auto* box = b->GetComponent<eng::UIBoxCollider>()) {
                eng::Vector3 scale = b->transform()->localScale();
                length = m_Horizontal ? box->size.x * scale.x : box->size.y * scale.y;
            }
        }
        lengths.push_back(length);
        total += length + m_Space;
    }

    // Two blocks of 100 with a space of 10 give a total of 220: RIGHT_BOTTOM starts at -215, the
    // centres land on -160 and -50, and the last block ends at the pivot.
    float position = 0;
    if (m_Align == ALIGN::RIGHT_BOTTOM)
        position = -(total - m_Space / 2);
    else if (m_Align == ALIGN::CENTER)
        position = -(total - m_Space / 2) / 2;

    float previousHalf = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        float half = (lengths[i] + m_Space) / 2;
        float step = previousHalf + half;
        eng::Vector3 target;
        if (m_Horizontal) {
            position += step;
            target = {position, 0, 0};
        } else {
            // A column grows downwards from the top; otherwise upwards.
            position += m_Align == ALIGN::LEFT_UP ? -step : step;
            target = {0, position, 0};
        }
        eng::Transform* t = blocks[i]->transform();
        // Moves of 1e-5 units or less are skipped, so a row already in place is not written again.
        if ((t->localPosition() - target).SqrMagnitude() > 1e-10f) t->SetLocalPosition(target);
        previousHalf = half;
    }
}
