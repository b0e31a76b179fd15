// Angles between vectors, with the engine's own arccosine so the result is the same bits on
// every platform (the contact solver and the aiming guide depend on it).

#include "engine/math/DMath.h"
#include "engine/math/Vector3.h"

namespace eng {

float Vector3::Angle(Vector3 from, Vector3 to) {
    // The product of the lengths, not the root of the squared lengths' product: that one
    // overflows for long vectors.
    const float lengths = from.Magnitude() * to.Magnitude();
    if (lengths < 1e-15f) return 0.0f;
    float c = Dot(from, to) / lengths;
    // Rounding can push the cosine of (anti)parallel vectors just past +-1.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return dmath::AcosDeg(c);
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float angle = Angle(from, to);
    // A turn exactly in the plane of the axis counts as positive.
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

} // namespace eng
