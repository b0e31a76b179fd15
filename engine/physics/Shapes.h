#pragma once
// Internal to engine/physics: colliders in world space, and the two questions the world asks
// of them - which contacts does a sphere have with a shape, and where does a moving sphere
// (or a ray, radius 0) first touch it. Only + - * / and sqrt, so results are the same bits on
// every platform.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace eng::geom {

struct Aabb {
    Vector3 min, max;
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

struct Hole {
    float x = 0, z = 0, r = 0;
};

// One collider in world space. Which fields are used depends on `type`.
struct WorldShape {
    Collider::Shape type = Collider::Shape::Sphere;
    Vector3 c;           // sphere and box centre; cup: (axis x, top y, axis z)
    float r = 0;         // sphere, capsule and cup radius
    Quaternion rot, inv; // box orientation and its inverse
    Vector3 h;           // box half extents
    bool axisAligned = true;
    Vector3 a, b;                                 // capsule segment
    float y = 0;                                  // plane height
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0; // plane rectangle
    const Hole* holes = nullptr;
    int holeCount = 0;
    float floorY = 0;                           // cup floor
    float wallTop = 0;                          // cup: top of its back above the bed
    float mouthX = 0, mouthZ = 0, mouthCos = 2; // cup: the back is open where dir . mouth > mouthCos
    Aabb bounds;
};

void ComputeBounds(WorldShape& s);

struct ContactOut {
    Vector3 point;
    Vector3 normal; // unit, from the shape towards the sphere
    float separation;
};

// The contacts of the sphere (centre c, radius r) with the shape whose separation is below
// `margin`: at most two (a cup's wall and floor), written to out; returns how many.
int SphereContacts(Vector3 c, float r, const WorldShape& s, float margin, ContactOut out[2]);

// SphereContacts for a plane whose holes are all known to be farther from c (in x, z) than
// their radius: the same result without looking at the holes (at most one contact). Inline:
// a ball rolling on its bed meets it this way every physics step.
inline int PlaneContactAwayFromHoles(Vector3 c, float r, const WorldShape& s, float margin,
                                     ContactOut out[1]) {
    if (c.x < s.minX || c.x > s.maxX || c.z < s.minZ || c.z > s.maxZ) return 0;
    const float height = c.y - s.y;
    if (height < -r) return 0; // below the bed: not held up by it
    const float sep = height - r;
    if (sep >= margin) return 0;
    out->separation = sep;
    out->normal = Vector3::up();
    out->point = {c.x, s.y, c.z};
    return 1;
}

// The same for two spheres (centre q, radius rq), without a shape to build: at most one.
int SphereSphereContact(Vector3 c, float r, Vector3 q, float rq, float margin, ContactOut& out);

// A lower bound of the distance from point c to the shape's surface (0 when unknown): a cast
// shorter than this minus its radius cannot touch the shape.
float DistanceBound(Vector3 c, const WorldShape& s);

enum class CastResult { Miss, Hit, Overlap };

// A sphere of radius R (0: a ray) moved from o along the unit direction d for up to maxDist.
// Hit: the first touch, at distance t, with the shape's outward normal there. Overlap: the
// sphere already intersects the shape at the start (only reported for R > 0; a ray starting
// inside a shape does not see it). The bed is hit only from above and not over its holes (its
// rims are left to the contacts); a cup's wall ends square at the bed, except that a cast from
// inside the cup also meets the pocket's back above the bed.
CastResult Cast(Vector3 o, Vector3 d, float maxDist, float R, const WorldShape& s, float& t, Vector3& normal);

} // namespace eng::geom
