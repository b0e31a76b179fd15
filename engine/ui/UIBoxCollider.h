#pragma once
// The box a touch must land in to reach a UI object: centre and size in the object's local
// units. Only the x/y extent matters for touches; z is kept because layouts measure it too.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace eng {

class UIBoxCollider : public Component {
public:
    Vector3 center;
    Vector3 size{100, 100, 0};
    bool enabled = true;

    // Whether a point in the object's local units falls inside the box (x and y).
    bool ContainsLocal(Vector3 local) const {
        float hx = size.x * 0.5f, hy = size.y * 0.5f;
        return local.x >= center.x - hx && local.x <= center.x + hx && local.y >= center.y - hy &&
               local.y <= center.y + hy;
    }
};

} // namespace eng
