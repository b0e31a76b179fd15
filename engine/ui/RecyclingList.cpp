/*
 * Keeps a small set of child objects around the scroll window by moving them in whole list
 * lengths. An item's local position is the only record of its row, so every move is followed by
 * reading the row back from it. Start lays the items out; after that, scroll moves and LateUpdate
 * both run WrapContent.
 */
#include "engine/ui/RecyclingList.h"

#include "engine/core/Transform.h"
#include "engine/ui/ScrollView.h"

#include <cmath>

namespace eng {

void RecyclingList::Awake() {
    m_ScrollView = gameObject()->GetComponentInParent<ScrollView>();
    if (ScrollView* sv = m_ScrollView.Get()) {
        // The list bounds itself by its rows; the widgets it happens to hold are no measure.
        sv->restrictWithinPanel = false;
        m_MoveHandler = sv->onMove.Add([this] { WrapContent(); }, this, "WrapContent");
    }
}

void RecyclingList::Start() {
    SortBasedOnScrollMovement();
}

int RecyclingList::RealIndexOf(const GameObject* item) const {
    Vector3 p = item->transform()->localPosition();
    float along = horizontal ? p.x : -p.y;
    // Rounding absorbs small float errors: with itemSize 100, a vertical item at y = -300 is row
    // 3.
    return static_cast<int>(std::lround(along / static_cast<float>(itemSize)));
}

void RecyclingList::Fill(GameObject* item, int wrapIndex) {
    int real = RealIndexOf(item);
    bool show = InRange(real);
    if (item->activeSelf() != show) item->SetActive(show);
    if (show && onInitializeItem) onInitializeItem(item, wrapIndex, real);
}

void RecyclingList::SortBasedOnScrollMovement() {
    const auto& items = gameObject()->children();
    for (size_t i = 0; i < items.size(); ++i) {
        float at = static_cast<float>(i) * static_cast<float>(itemSize);
        items[i]->transform()->SetLocalPosition(horizontal ? Vector3{at, 0, 0} : Vector3{0, -at, 0});
    }
    // A second pass, so that every item is in place before the first handler runs.
    for (size_t i = 0; i < items.size(); ++i)
        Fill(items[i], static_cast<int>(i));
}

void RecyclingList::WrapContent() {
    ScrollView* sv = m_ScrollView.Get();
    Panel* panel = sv ? sv->panel() : nullptr;
    const auto& items = gameObject()->children();
    // A list length of zero or less would keep the loops below from ending.
    if (!panel || items.empty() || itemSize <= 0) return;
    const Transform* self = transform();
    Vector3 center = self->InverseTransformPoint(panel->worldClipCenter());
    float extent = static_cast<float>(itemSize) * static_cast<float>(items.size());
    // With 8 items of 100, half is 400. If the window's centre is at -450, the item at 0 is 450
    // away and moves to -800, from row 0 to row 8.
    float half = extent * 0.5f;
    for (size_t i = 0; i < items.size(); ++i) {
        Transform* t = items[i]->transform();
        Vector3 p = t->localPosition();
        float& axis = horizontal ? p.x : p.y;
        float c = horizontal ? center.x : center.y;
        int before = RealIndexOf(items[i]);
        bool moved = false;
        // Move by whole list lengths until the item is within half a list of the window.
        while (axis - c > half) {
            axis -= extent;
            moved = true;
        }
        while (axis - c < -half) {
            axis += extent;
            moved = true;
        }
        if (!moved) continue;
        Vector3 old = t->localPosition();
        // The position is set before the range test because RealIndexOf reads it from the
        // transform.
        t->SetLocalPosition(p);
        if (!InRange(RealIndexOf(items[i]))) {
            t->SetLocalPosition(old); // never past the list's ends
            continue;
        }
        if (RealIndexOf(items[i]) != before) Fill(items[i], static_cast<int>(i));
    }
}

} // namespace eng
