#pragma once
// The table's heading convention: a heading is the direction of a vector in the table plane,
// atan2(x, z) in degrees, 0 along +z and 90 along +x; y (up) is ignored.

#include "engine/math/DMath.h"
#include "engine/math/Vector3.h"

namespace eng {

// -180 to 180 (a zero vector has heading 0).
inline float Heading(Vector3 v) {
    return dmath::Atan2Deg(v.x, v.z);
}

// 0 to 360, 360 excluded: -90 becomes 270.
inline float Heading360(Vector3 v) {
    float h = Heading(v);
    if (h < 0.0f) h += 360.0f;
    return h >= 360.0f ? 0.0f : h; // a heading a hair below 0 rounds up to 360
}

// The unit vector of a heading: (sin h, 0, cos h).
inline Vector3 HeadingDirection(float deg) {
    float s, c;
    dmath::SinCosDeg(deg, s, c);
    return {s, 0.0f, c};
}

} // namespace eng
