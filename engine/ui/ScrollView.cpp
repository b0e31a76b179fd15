#include "engine/ui/ScrollView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <limits>

namespace eng {

Panel* ScrollView::panel() {
    if (!m_Panel) m_Panel = gameObject()->GetComponent<Panel>();
    return m_Panel.Get();
}

void ScrollView::Awake() {
    m_StartPosition = transform()->localPosition();
    if (Panel* p = panel()) m_StartOffset = p->clipOffset;
    m_HaveStart = true;
}

void ScrollView::MoveRelative(Vector3 delta) {
    Transform* t = transform();
    t->SetLocalPosition(t->localPosition() + delta);
    if (Panel* p = panel()) p->clipOffset = p->clipOffset - Vector2{delta.x, delta.y};
    onMove.Invoke();
}

void ScrollView::Drag(Vector3 delta) {
    if (movement == Movement::Horizontal) delta.y = 0;
    if (movement == Movement::Vertical) delta.x = 0;
    delta.z = 0;
    if (restrictWithinPanel) Restrict(delta);
    if (delta.x != 0 || delta.y != 0) MoveRelative(delta);
}

void ScrollView::Scroll(float steps) {
    Vector3 d = movement == Movement::Horizontal ? Vector3{steps * scrollWheelFactor, 0, 0}
                                                 : Vector3{0, -steps * scrollWheelFactor, 0};
    Drag(d);
}

void ScrollView::ResetPosition() {
    if (!m_HaveStart) return;
    transform()->SetLocalPosition(m_StartPosition);
    if (Panel* p = panel()) p->clipOffset = m_StartOffset;
    onMove.Invoke();
}

void ScrollView::Restrict(Vector3& delta) {
    Panel* p = panel();
    if (!p || p->clipping == Panel::Clipping::None) return;
    // Content extent in the scroll view's local units (the widgets below it).
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    const Transform* self = transform();
    for (Widget* w : gameObject()->GetComponentsInChildren<Widget>()) {
        if (w->gameObject() == gameObject()) continue;
        for (Vector3 c : w->worldCorners()) {
            Vector3 l = self->InverseTransformPoint(c);
            minX = std::min(minX, l.x);
            maxX = std::max(maxX, l.x);
            minY = std::min(minY, l.y);
            maxY = std::max(maxY, l.y);
        }
    }
    if (minX > maxX) return; // no content
    Vector2 c = p->clipCenter + p->clipOffset;
    float wMinX = c.x - p->clipSize.x * 0.5f, wMaxX = c.x + p->clipSize.x * 0.5f;
    float wMinY = c.y - p->clipSize.y * 0.5f, wMaxY = c.y + p->clipSize.y * 0.5f;
    // Moving the content by d moves the window by -d relative to it: keep the window inside
    // the content, or the content's start at the window's start when the content is smaller.
    auto clampAxis = [](float d, float cMin, float cMax, float wMin, float wMax, bool startAtMax) {
        float lo, hi; // allowed d
        if (cMax - cMin <= wMax - wMin) {
            float fixed = startAtMax ? (cMax - wMax) : (cMin - wMin);
            lo = hi = -fixed;
        } else {
            lo = wMax - cMax; // window's max may not pass the content's max
            hi = wMin - cMin;
        }
        return std::clamp(d, std::min(lo, hi), std::max(lo, hi));
    };
    if (delta.x != 0) delta.x = clampAxis(delta.x, minX, maxX, wMinX, wMaxX, false);
    if (delta.y != 0) delta.y = clampAxis(delta.y, minY, maxY, wMinY, wMaxY, true);
}

} // namespace eng
