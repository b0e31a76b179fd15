/*
 * Tests points against the clip window and finds its centre by converting between world space and
 * the panel's local space, where the window is kept.
 */
#include "engine/ui/Panel.h"

#include "engine/core/Transform.h"

#include <cmath>

namespace eng {

bool Panel::IsVisible(Vector3 world) const {
    if (clipping == Clipping::None) return true;
    Vector3 local = transform()->InverseTransformPoint(world);
    Vector2 c = clipCenter + clipOffset;
    // Points exactly on the edge count as inside; z is ignored.
    return std::fabs(local.x - c.x) <= clipSize.x * 0.5f && std::fabs(local.y - c.y) <= clipSize.y * 0.5f;
}

Vector3 Panel::worldClipCenter() const {
    Vector2 c = clipping == Clipping::None ? Vector2{} : clipCenter + clipOffset;
    return transform()->TransformPoint({c.x, c.y, 0});
}

} // namespace eng
