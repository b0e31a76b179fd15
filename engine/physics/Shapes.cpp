#include "engine/physics/Shapes.h"

#include <cmath>

namespace eng::geom {

namespace {

inline float Abs(float v) {
    return v < 0 ? -v : v;
}
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
// Components by index (0, 1, 2 for x, y, z) let the box code loop over its axes.
inline float Comp(Vector3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
inline void SetComp(Vector3& v, int i, float f) {
    (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = f;
}
inline Vector3 Axis(int i, float s) {
    Vector3 v;
    SetComp(v, i, s);
    return v;
}

// Entering distance of a ray into a sphere of radius R; false when it misses or starts inside.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float R, float maxDist, float& t) {
    const Vector3 m = o - c;
    // With a unit `d` the quadratic is t^2 + 2bt + cc = 0. From 5 units away, straight at a sphere
    // with R = 1: b = -5, cc = 24, disc = 1, so t = 5 - 1 = 4.
    const float b = Vector3::Dot(m, d);
    const float cc = Vector3::Dot(m, m) - R * R;
    if (cc < 0) return false;
    if (b > 0) return false; // moving away
    const float disc = b * b - cc;
    if (disc < 0) return false;
    const float tt = -b - std::sqrt(disc);
    if (tt < 0 || tt > maxDist) return false;
    t = tt;
    return true;
}

// Entering distance of a ray into an infinite cylinder (axis through p along unit u, radius
// R); s is the axial coordinate of the hit. False when parallel, missing or starting inside.
bool RayCylinder(Vector3 o, Vector3 d, Vector3 p, Vector3 u, float R, float maxDist, float& t, float& s) {
    const Vector3 m = o - p;
    // Removing the parts along the axis leaves a circle problem in the plane across it. The
    // projected direction is shorter than 1, so `a` stays in the quadratic, and t still measures
    // distance along the full `d`.
    const Vector3 mo = m - u * Vector3::Dot(m, u);
    const Vector3 dd = d - u * Vector3::Dot(d, u);
    const float a = Vector3::Dot(dd, dd);
    if (a < 1e-12f) return false;
    const float b = Vector3::Dot(mo, dd);
    const float cc = Vector3::Dot(mo, mo) - R * R;
    if (cc < 0) return false;
    if (b > 0) return false;
    const float disc = b * b - a * cc;
    if (disc < 0) return false;
    const float tt = (-b - std::sqrt(disc)) / a;
    if (tt < 0 || tt > maxDist) return false;
    t = tt;
    // The cylinder has no ends here; the caller checks `s` against the length it wants.
    s = Vector3::Dot(m + d * tt, u);
    return true;
}

Vector3 ClosestOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    // A segment of no length is its first point, which also avoids dividing by zero.
    if (len2 <= 0) return a;
    const float f = Clamp(Vector3::Dot(p - a, ab) / len2, 0, 1);
    return a + ab * f;
}

// Sphere against a sphere-like feature at q with radius rq (sphere, capsule).
int RoundContact(Vector3 c, float r, Vector3 q, float rq, float margin, ContactOut* out) {
    const Vector3 d = c - q;
    const float d2 = Vector3::Dot(d, d);
    // The margin reports a contact shortly before the surfaces touch. With both radii 0.3 and a
    // margin of 0.01, centres 0.605 apart give a separation of 0.005, while centres 0.62 apart
    // give no contact.
    const float reach = r + rq + margin;
    if (d2 >= reach * reach) return 0;
    const float dist = std::sqrt(d2);
    // Coincident centres have no direction between them, so up is used to keep the normal a unit
    // vector.
    const Vector3 n = dist > 1e-12f ? d / dist : Vector3::up();
    out->separation = dist - r - rq;
    out->normal = n;
    // The point lies halfway between the two surfaces, whether they are apart or overlapping.
    out->point = q + n * (rq + out->separation * 0.5f);
    return 1;
}

int BoxContact(Vector3 c, float r, const WorldShape& s, float margin, ContactOut* out) {
    // In the box's frame the box is centred at the origin with half extents `h`, so clamping the
    // centre gives the nearest point of the box.
    const Vector3 p = s.axisAligned ? c - s.c : s.inv * (c - s.c);
    const Vector3 q{Clamp(p.x, -s.h.x, s.h.x), Clamp(p.y, -s.h.y, s.h.y), Clamp(p.z, -s.h.z, s.h.z)};
    const Vector3 dl = p - q;
    const float d2 = Vector3::Dot(dl, dl);
    Vector3 nl, ql;
    float sep;
    // A zero distance means that the centre is inside the box or exactly on its surface, where the
    // offset gives no normal.
    if (d2 > 0) {
        const float reach = r + margin;
        if (d2 >= reach * reach) return 0;
        const float dist = std::sqrt(d2);
        nl = dl / dist;
        ql = q;
        sep = dist - r;
    } else {
        // Centre inside the box: out through the nearest face.
        int axis = 0;
        // The smallest depth picks the way out. With half extents (2, 1, 3) and the centre at
        // (1.5, 0, 0) the depths are 0.5, 1 and 3, so the normal is +x and the separation is -0.5
        // - r. On a tie the earlier axis wins.
        float best = s.h.x - Abs(p.x);
        for (int i = 1; i < 3; ++i) {
            const float depth = Comp(s.h, i) - Abs(Comp(p, i));
            if (depth < best) {
                best = depth;
                axis = i;
            }
        }
        const float sign = Comp(p, axis) < 0 ? -1.0f : 1.0f;
        nl = Axis(axis, sign);
        ql = p;
        SetComp(ql, axis, sign * Comp(s.h, axis));
        sep = -best - r;
    }
    out->separation = sep;
    out->normal = s.axisAligned ? nl : s.rot * nl;
    out->point = s.axisAligned ? ql + s.c : s.rot * ql + s.c;
    return 1;
}

int PlaneContact(Vector3 c, float r, const WorldShape& s, float margin, ContactOut* out) {
    if (c.x < s.minX || c.x > s.maxX || c.z < s.minZ || c.z > s.maxZ) return 0;
    for (int i = 0; i < s.holeCount; ++i) {
        const Hole& hole = s.holes[i];
        const float dx = c.x - hole.x, dz = c.z - hole.z;
        const float d2 = dx * dx + dz * dz;
        if (d2 >= hole.r * hole.r) continue;
        // Over the hole: the rim (a circle at the bed's height) is the nearest part of the bed.
        const float d = std::sqrt(d2);
        const float ux = d > 1e-9f ? dx / d : 1.0f, uz = d > 1e-9f ? dz / d : 0.0f;
        const Vector3 rim{hole.x + ux * hole.r, s.y, hole.z + uz * hole.r};
        return RoundContact(c, r, rim, 0, margin, out);
    }
    return PlaneContactAwayFromHoles(c, r, s, margin, out);
}

int CupContacts(Vector3 c, float r, const WorldShape& s, float margin, ContactOut* out) {
    const float dx = c.x - s.c.x, dz = c.z - s.c.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 >= s.r * s.r) return 0; // outside the wall: under the bed, not in this pocket
    int n = 0;
    const float d = std::sqrt(d2);
    // Below the bed the wall goes all round; above it, as the pocket's back, not over the mouth.
    const bool wall =
        c.y <= s.c.y || (c.y <= s.wallTop && d > 1e-9f && (dx * s.mouthX + dz * s.mouthZ) / d <= s.mouthCos);
    // The mouth test compares the cosine of the angle between the centre's offset and the mouth
    // direction with `mouthCos`. For a unit mouth direction and a `mouthCos` of 0.5, the wall
    // above the bed is open within 60 degrees of the mouth.
    if (wall) {
        // The ball is inside the wall, so the gap shrinks as it moves outward. With a cup radius
        // of 0.6, a ball radius of 0.3 and a centre 0.35 off the axis, the separation is 0.25 -
        // 0.3 = -0.05.
        const float sep = (s.r - d) - r;
        // On the axis there is no outward direction to build a normal from, so the wall gives no
        // contact.
        if (sep < margin && d > 1e-9f) {
            const float ux = dx / d, uz = dz / d;
            out[n].separation = sep;
            out[n].normal = {-ux, 0, -uz};
            out[n].point = {s.c.x + ux * s.r, c.y, s.c.z + uz * s.r};
            ++n;
        }
    }
    const float height = c.y - s.floorY;
    // The floor fills the next free slot, so a ball against both wall and floor yields two
    // contacts and `out` needs room for two.
    if (height > -r && height - r < margin) {
        out[n].separation = height - r;
        out[n].normal = Vector3::up();
        out[n].point = {c.x, s.floorY, c.z};
        ++n;
    }
    return n;
}

// --- casts ---

CastResult CastSphere(Vector3 o, Vector3 d, float maxDist, float R, const WorldShape& s, float& t,
                      Vector3& n) {
    const float rr = s.r + R;
    // Only a sphere cast reports a start overlap; a ray that starts inside falls through to
    // RaySphere, which misses.
    if (R > 0 && (o - s.c).SqrMagnitude() < rr * rr) return CastResult::Overlap;
    if (!RaySphere(o, d, s.c, rr, maxDist, t)) return CastResult::Miss;
    // The centre at the hit lies exactly `rr` from the sphere's centre, so this division gives a
    // unit normal.
    n = (o + d * t - s.c) / rr;
    return CastResult::Hit;
}

CastResult CastBox(Vector3 o, Vector3 d, float maxDist, float R, const WorldShape& s, float& t, Vector3& n) {
    const Vector3 lo = s.axisAligned ? o - s.c : s.inv * (o - s.c);
    const Vector3 ld = s.axisAligned ? d : s.inv * d;
    const Vector3& h = s.h;
    if (R > 0) {
        const Vector3 q{Clamp(lo.x, -h.x, h.x), Clamp(lo.y, -h.y, h.y), Clamp(lo.z, -h.z, h.z)};
        if ((lo - q).SqrMagnitude() < R * R) return CastResult::Overlap;
    }
    bool hit = false;
    float best = maxDist;
    Vector3 bestN;
    // Faces, pushed out by R.
    for (int i = 0; i < 3; ++i) {
        const float di = Comp(ld, i);
        // A ray parallel to this pair of faces cannot enter through them, and the division below
        // would be by zero.
        if (di == 0) continue;
        const float sign = di < 0 ? 1.0f : -1.0f; // the face the ray enters
        const float plane = sign * (Comp(h, i) + R);
        // Falling straight down from y = 5 onto a box with h.y = 1 and R = 0.3, the entered plane
        // is at 1.3 and tt = (1.3 - 5) / -1 = 3.7.
        const float tt = (plane - Comp(lo, i)) / di;
        if (tt < 0 || tt > best) continue;
        const Vector3 x = lo + ld * tt;
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // The pushed-out face keeps its original extent; the rounded strips beyond it belong to
        // the edges and corners below.
        if (Abs(Comp(x, j)) > Comp(h, j) || Abs(Comp(x, k)) > Comp(h, k)) continue;
        hit = true;
        best = tt;
        bestN = Axis(i, sign);
    }
    if (R > 0) {
        // Edges (cylinders of radius R) and corners (spheres of radius R).
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            for (int sj = -1; sj <= 1; sj += 2)
                for (int sk = -1; sk <= 1; sk += 2) {
                    // `p` is the middle of an edge parallel to axis `i`, so `axial` runs from -h
                    // to h along that edge.
                    Vector3 p;
                    SetComp(p, j, static_cast<float>(sj) * Comp(h, j));
                    SetComp(p, k, static_cast<float>(sk) * Comp(h, k));
                    float tt, axial;
                    // Passing `best` as the limit rejects anything farther than the hit already
                    // found, so the order of the tests does not affect the distance.
                    if (!RayCylinder(lo, ld, p, Axis(i, 1), R, best, tt, axial)) continue;
                    if (Abs(axial) > Comp(h, i)) continue;
                    const Vector3 x = lo + ld * tt;
                    Vector3 onEdge = p;
                    SetComp(onEdge, i, axial);
                    hit = true;
                    best = tt;
                    bestN = (x - onEdge) / R;
                }
        }
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 p{(corner & 1) ? h.x : -h.x, (corner & 2) ? h.y : -h.y, (corner & 4) ? h.z : -h.z};
            float tt;
            if (!RaySphere(lo, ld, p, R, best, tt)) continue;
            hit = true;
            best = tt;
            bestN = (lo + ld * tt - p) / R;
        }
    }
    if (!hit) return CastResult::Miss;
    t = best;
    // Rotation keeps lengths, so only the normal has to be turned back to world space; the
    // distance holds as it is.
    n = s.axisAligned ? bestN : s.rot * bestN;
    return CastResult::Hit;
}

CastResult CastCapsule(Vector3 o, Vector3 d, float maxDist, float R, const WorldShape& s, float& t,
                       Vector3& n) {
    const float rr = s.r + R;
    if (R > 0) {
        const Vector3 q = ClosestOnSegment(o, s.a, s.b);
        if ((o - q).SqrMagnitude() < rr * rr) return CastResult::Overlap;
    }
    bool hit = false;
    float best = maxDist;
    const Vector3 ab = s.b - s.a;
    const float len = ab.Magnitude();
    // A capsule of no length has no axis to normalise; the two end spheres below cover it.
    if (len > 0) {
        const Vector3 u = ab / len;
        float tt, axial;
        // Hits on the infinite cylinder count only between the two end points, and the end spheres
        // close the rest.
        if (RayCylinder(o, d, s.a, u, rr, best, tt, axial) && axial >= 0 && axial <= len) {
            hit = true;
            best = tt;
            const Vector3 x = o + d * tt;
            n = (x - (s.a + u * axial)) / rr;
        }
    }
    for (const Vector3& end : {s.a, s.b}) {
        float tt;
        if (RaySphere(o, d, end, rr, best, tt)) {
            hit = true;
            best = tt;
            n = (o + d * tt - end) / rr;
        }
    }
    if (!hit) return CastResult::Miss;
    t = best;
    return CastResult::Hit;
}

bool OverHole(const WorldShape& s, float x, float z) {
    for (int i = 0; i < s.holeCount; ++i) {
        const float dx = x - s.holes[i].x, dz = z - s.holes[i].z;
        // The comparison is strict to agree with PlaneContact: a point exactly on the rim belongs
        // to the bed.
        if (dx * dx + dz * dz < s.holes[i].r * s.holes[i].r) return true;
    }
    return false;
}

CastResult CastPlane(Vector3 o, Vector3 d, float maxDist, float R, const WorldShape& s, float& t,
                     Vector3& n) {
    const auto inRect = [&](float x, float z) {
        return x >= s.minX && x <= s.maxX && z >= s.minZ && z <= s.maxZ;
    };
    const float height = o.y - s.y;
    if (R > 0 && height < R && height > -R && inRect(o.x, o.z) && !OverHole(s, o.x, o.z))
        return CastResult::Overlap;
    // This also guarantees a negative `d.y` for the division below.
    if (d.y >= 0 || height < R) return CastResult::Miss; // solid from above only
    // Distance until the sphere's lowest point reaches the bed. From a height of 2.3 with R = 0.3
    // and d.y = -0.5, tt = (0.3 - 2.3) / -0.5 = 4.
    const float tt = (R - height) / d.y;
    if (tt < 0 || tt > maxDist) return CastResult::Miss;
    const float x = o.x + d.x * tt, z = o.z + d.z * tt;
    // The rectangle and the holes are checked where the centre is at the touch, not where the cast
    // started.
    if (!inRect(x, z) || OverHole(s, x, z)) return CastResult::Miss;
    t = tt;
    n = Vector3::up();
    return CastResult::Hit;
}

CastResult CastCup(Vector3 o, Vector3 d, float maxDist, float R, const WorldShape& s, float& t, Vector3& n) {
    const float top = s.c.y;
    const float dx = o.x - s.c.x, dz = o.z - s.c.z;
    const float radial = std::sqrt(dx * dx + dz * dz);
    if (R > 0) {
        // A start overlap is judged by a ring around the wall up to the bed's height, and by a
        // slab around the floor within the cup's radius.
        const bool nearWall = radial > s.r - R && radial < s.r + R && o.y > s.floorY - R && o.y <= top;
        const bool nearFloor = radial < s.r && o.y - s.floorY < R && o.y - s.floorY > -R;
        if (nearWall || nearFloor) return CastResult::Overlap;
    }
    bool hit = false;
    float best = maxDist;
    // The axis point has y = 0 and the axis is vertical, so `axial` is the world height and
    // compares directly with `floorY` and `top`.
    const Vector3 axisPoint{s.c.x, 0, s.c.z};
    const Vector3 up = Vector3::up();
    // The wall from outside (radius + R) and from inside (radius - R), square at the ends.
    float tt, axial;
    if (RayCylinder(o, d, axisPoint, up, s.r + R, best, tt, axial) && axial >= s.floorY && axial <= top) {
        hit = true;
        best = tt;
        const Vector3 x = o + d * tt;
        n = Vector3{x.x - s.c.x, 0, x.z - s.c.z} / (s.r + R);
    }
    const float inner = s.r - R;
    // A sphere at least as wide as the cup has no room inside it, so the inner wall is tested only
    // for a positive radius.
    if (inner > 0 && radial < inner) {
        // Inside: the exit through the inner cylinder.
        const float ddx = d.x, ddz = d.z;
        const float a = ddx * ddx + ddz * ddz;
        if (a > 1e-12f) {
            const float b = dx * ddx + dz * ddz;
            const float cc = dx * dx + dz * dz - inner * inner;
            const float disc = b * b - a * cc;
            // From inside, the wall is met at the larger root, hence the plus sign. The start lies
            // within the circle, so cc is negative and disc should be positive; the clamp covers
            // rounding.
            const float exitT = (-b + std::sqrt(disc > 0 ? disc : 0)) / a;
            const float y = o.y + d.y * exitT;
            const float hx = o.x + d.x * exitT - s.c.x, hz = o.z + d.z * exitT - s.c.z;
            // From inside, the pocket's back above the bed counts too (not over the mouth).
            const bool back = (hx * s.mouthX + hz * s.mouthZ) / inner <= s.mouthCos;
            const float wallTop = back && s.wallTop > top ? s.wallTop : top;
            if (exitT >= 0 && exitT <= best && y >= s.floorY && y <= wallTop) {
                hit = true;
                best = exitT;
                n = Vector3{-hx, 0, -hz} / inner;
            }
        }
    }
    // The floor, from above.
    if (d.y < 0 && o.y - s.floorY >= R) {
        // With the floor at -1, R = 0.3 and a straight fall from y = 0.7, ft = (-1 + 0.3 - 0.7) /
        // -1 = 1.4. On a tie with the wall the floor wins.
        const float ft = (s.floorY + R - o.y) / d.y;
        const float x = o.x + d.x * ft - s.c.x, z = o.z + d.z * ft - s.c.z;
        if (ft >= 0 && ft <= best && x * x + z * z < s.r * s.r) {
            hit = true;
            best = ft;
            n = up;
        }
    }
    if (!hit) return CastResult::Miss;
    t = best;
    return CastResult::Hit;
}

} // namespace

void ComputeBounds(WorldShape& s) {
    switch (s.type) {
    case Collider::Shape::Sphere: {
        const Vector3 e{s.r, s.r, s.r};
        s.bounds = {s.c - e, s.c + e};
        break;
    }
    case Collider::Shape::Box: {
        const Vector3 ax = s.rot * Vector3::right(), ay = s.rot * Vector3::up(),
                      az = s.rot * Vector3::forward();
        // Each world extent sums the reach of the three turned half axes. A box with half extents
        // of 1 turned 45 degrees about y reaches about 1.41 along x and z.
        const Vector3 e{Abs(ax.x) * s.h.x + Abs(ay.x) * s.h.y + Abs(az.x) * s.h.z,
                        Abs(ax.y) * s.h.x + Abs(ay.y) * s.h.y + Abs(az.y) * s.h.z,
                        Abs(ax.z) * s.h.x + Abs(ay.z) * s.h.y + Abs(az.z) * s.h.z};
        s.bounds = {s.c - e, s.c + e};
        break;
    }
    case Collider::Shape::Capsule: {
        const Vector3 e{s.r, s.r, s.r};
        const Vector3 lo{s.a.x < s.b.x ? s.a.x : s.b.x, s.a.y < s.b.y ? s.a.y : s.b.y,
                         s.a.z < s.b.z ? s.a.z : s.b.z};
        const Vector3 hi{s.a.x > s.b.x ? s.a.x : s.b.x, s.a.y > s.b.y ? s.a.y : s.b.y,
                         s.a.z > s.b.z ? s.a.z : s.b.z};
        s.bounds = {lo - e, hi + e};
        break;
    }
    case Collider::Shape::Plane:
        // The bed has no thickness, so its box is flat; a caller that needs reach around it must
        // widen the box itself.
        s.bounds = {{s.minX, s.y, s.minZ}, {s.maxX, s.y, s.maxZ}};
        break;
    case Collider::Shape::Cup:
        // The top is the higher of the pocket's back and the bed, so the box holds the wall in
        // either case.
        s.bounds = {{s.c.x - s.r, s.floorY, s.c.z - s.r},
                    {s.c.x + s.r, s.wallTop > s.c.y ? s.wallTop : s.c.y, s.c.z + s.r}};
        break;
    }
}

// Never more than the real distance from the point to the shape, and 0 when the point is inside.
// It measures from the point alone, so a caller with a sphere must allow for its radius.
float DistanceBound(Vector3 c, const WorldShape& s) {
    switch (s.type) {
    case Collider::Shape::Sphere: {
        const float d = (c - s.c).Magnitude() - s.r;
        return d > 0 ? d : 0;
    }
    case Collider::Shape::Box: {
        const Vector3 p = s.axisAligned ? c - s.c : s.inv * (c - s.c);
        const Vector3 q{Clamp(p.x, -s.h.x, s.h.x), Clamp(p.y, -s.h.y, s.h.y), Clamp(p.z, -s.h.z, s.h.z)};
        return (p - q).Magnitude();
    }
    case Collider::Shape::Capsule: {
        const float d = (c - ClosestOnSegment(c, s.a, s.b)).Magnitude() - s.r;
        return d > 0 ? d : 0;
    }
    case Collider::Shape::Plane:
    case Collider::Shape::Cup:
        // For beds and cups 0 is always a valid lower bound, though it rules nothing out.
        break;
    }
    return 0;
}

int SphereSphereContact(Vector3 c, float r, Vector3 q, float rq, float margin, ContactOut& out) {
    return RoundContact(c, r, q, rq, margin, &out);
}

// Returns how many entries of `out` were filled; the rest are left untouched. Only a cup can fill
// both.
int SphereContacts(Vector3 c, float r, const WorldShape& s, float margin, ContactOut out[2]) {
    switch (s.type) {
    case Collider::Shape::Sphere:
        return RoundContact(c, r, s.c, s.r, margin, out);
    case Collider::Shape::Box:
        return BoxContact(c, r, s, margin, out);
    case Collider::Shape::Capsule:
        return RoundContact(c, r, ClosestOnSegment(c, s.a, s.b), s.r, margin, out);
    case Collider::Shape::Plane:
        return PlaneContact(c, r, s, margin, out);
    case Collider::Shape::Cup:
        return CupContacts(c, r, s, margin, out);
    }
    return 0;
}

// `t` and `normal` have meaning only when the result is Hit. R = 0 casts a plain ray, which never
// returns Overlap.
CastResult Cast(Vector3 o, Vector3 d, float maxDist, float R, const WorldShape& s, float& t,
                Vector3& normal) {
    switch (s.type) {
    case Collider::Shape::Sphere:
        return CastSphere(o, d, maxDist, R, s, t, normal);
    case Collider::Shape::Box:
        return CastBox(o, d, maxDist, R, s, t, normal);
    case Collider::Shape::Capsule:
        return CastCapsule(o, d, maxDist, R, s, t, normal);
    case Collider::Shape::Plane:
        return CastPlane(o, d, maxDist, R, s, t, normal);
    case Collider::Shape::Cup:
        return CastCup(o, d, maxDist, R, s, t, normal);
    }
    return CastResult::Miss;
}

} // namespace eng::geom
