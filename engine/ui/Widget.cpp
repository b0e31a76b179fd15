/*
 * Keeps a widget's size, its optional fixed aspect ratio and the geometry derived from them. The
 * size setters end in Changed, which refits the box collider when autoResizeBoxCollider is set.
 * The rectangle comes from the size and pivot alone; corners, centre and collider are all worked
 * out from it, so they agree with each other.
 */
#include "engine/ui/Widget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UIBoxCollider.h"

#include <algorithm>
#include <cmath>

namespace eng {

Vector2 PivotOffset(Pivot pivot) {
    switch (pivot) {
    case Pivot::TopLeft:
        return {0, 1};
    case Pivot::Top:
        return {0.5f, 1};
    case Pivot::TopRight:
        return {1, 1};
    case Pivot::Left:
        return {0, 0.5f};
    case Pivot::Center:
        return {0.5f, 0.5f};
    case Pivot::Right:
        return {1, 0.5f};
    case Pivot::BottomLeft:
        return {0, 0};
    case Pivot::Bottom:
        return {0.5f, 0};
    case Pivot::BottomRight:
        return {1, 0};
    }
    return {0.5f, 0.5f};
}

void Widget::Awake() {
    // Fits the collider to a size that was set before the widget had its object.
    if (autoResizeBoxCollider) ResizeCollider();
}

void Widget::SetWidth(int width) {
    width = std::max(width, 0);
    if (m_Keep != AspectRatioSource::Free && m_AspectRatio > 0) {
        m_Width = width;
        // With a ratio of 2, a width of 150 gives a height of 75. The ratio itself stays, so a
        // widget set to width 0 regains its shape with the next width.
        m_Height = static_cast<int>(std::lround(static_cast<float>(width) / m_AspectRatio));
    } else {
        m_Width = width;
    }
    Changed();
}

void Widget::SetHeight(int height) {
    height = std::max(height, 0);
    if (m_Keep != AspectRatioSource::Free && m_AspectRatio > 0) {
        m_Height = height;
        m_Width = static_cast<int>(std::lround(static_cast<float>(height) * m_AspectRatio));
    } else {
        m_Height = height;
    }
    Changed();
}

void Widget::SetDimensions(int width, int height) {
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    // Setting both sides defines a new ratio instead of obeying the old one. A height of 0 keeps
    // the old ratio, which avoids a division by zero.
    if (m_Keep != AspectRatioSource::Free && m_Height > 0)
        m_AspectRatio = static_cast<float>(m_Width) / static_cast<float>(m_Height);
    Changed();
}

void Widget::SetKeepAspectRatio(AspectRatioSource source) {
    m_Keep = source;
    if (m_Height > 0) m_AspectRatio = static_cast<float>(m_Width) / static_cast<float>(m_Height);
}

float Widget::finalAlpha() const {
    float a = color.a;
    // Starts at the widget's own object, so a panel on that object counts too.
    for (const GameObject* g = gameObject(); g; g = g->parent())
        if (const Panel* p = g->GetComponent<Panel>()) a *= p->alpha;
    return a;
}

Rect Widget::localRect() const {
    Vector2 p = PivotOffset(pivot);
    float w = static_cast<float>(m_Width), h = static_cast<float>(m_Height);
    // A 200 × 100 widget with a TopLeft pivot gets x from 0 to 200 and y from -100 to 0.
    return {-p.x * w, -p.y * h, w, h};
}

std::array<Vector3, 4> Widget::worldCorners() const {
    Rect r = localRect();
    const Transform* t = transform();
    // Each corner is transformed by itself, so the result need not be aligned to the world's axes
    // when the object is rotated.
    return {t->TransformPoint({r.XMin(), r.YMin(), 0}), t->TransformPoint({r.XMin(), r.YMax(), 0}),
            t->TransformPoint({r.XMax(), r.YMax(), 0}), t->TransformPoint({r.XMax(), r.YMin(), 0})};
}

Vector3 Widget::worldCenter() const {
    Vector2 c = localRect().Center();
    return transform()->TransformPoint({c.x, c.y, 0});
}

void Widget::ResizeCollider() {
    UIBoxCollider* box = gameObject()->GetComponent<UIBoxCollider>();
    if (!box) return;
    Vector2 c = localRect().Center();
    // The centre is the rectangle's, not the pivot's: (100, -50) for a 200 × 100 widget with a
    // TopLeft pivot. The collider's own z values are kept.
    box->center = {c.x, c.y, box->center.z};
    box->size = {static_cast<float>(m_Width), static_cast<float>(m_Height), box->size.z};
}

void Widget::Changed() {
    if (autoResizeBoxCollider && gameObject()) ResizeCollider();
}

} // namespace eng
