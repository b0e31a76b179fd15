/*
 * Turns a table's measurements into static collision objects under one root. Build first places
 * the rails far enough out to clear whatever stands behind the noses, then lays either four full
 * cushions or six shorter ones with rounded jaws and pocket cups. The rail, cushion and pocket
 * steps all derive their offsets from the same mouth widths and hole radii, so a change to one
 * formula must be carried to the others. Holes are gathered along the way and the bed comes last,
 * because its collider takes the finished list.
 */
#include "game/table/TableGeometry.h"

#include "engine/core/World.h"
#include "engine/math/DMath.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CupCollider.h"
#include "engine/physics/PlaneCollider.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Positions are local to `root`, so the whole layout follows it.
struct Builder {
    GameObject* root;
    World& world;

    GameObject* Make(const std::string& name, const char* tag, Vector3 at) {
        GameObject* g = world.CreateObject(name, root);
        g->SetTag(tag);
        g->transform()->SetLocalPosition(at);
        return g;
    }
    void Box(const std::string& name, const char* tag, Vector3 center, Vector3 size,
             std::shared_ptr<PhysicsMaterial> m) {
        Make(name, tag, center)
            ->AddComponent<BoxCollider>(BoxCollider::Desc{.size = size, .material = std::move(m)});
    }
};

// One pocket: where its hole is and which way its mouth faces.
struct Pocket {
    std::string name;
    // Its y component holds the table's z, as in `mouth`.
    Vector2 hole;
    float radius;
    Vector2 mouth; // unit, towards the table
    float halfAngle;
};

} // namespace

// `root` must not be null, since its world is read before anything is built. The colliders are
// handed the same three material objects that the result holds.
TableGeometry TableGeometry::Build(const TableData& data, GameObject* root) {
    const TableData::Geometry& geo = data.m_Geometry;
    TableGeometry out;
    out.m_BedMaterial = PhysicsMaterial::Make(geo.bedBounciness);
    out.m_CushionMaterial = PhysicsMaterial::Make(geo.cushionBounciness);
    out.m_PocketMaterial = PhysicsMaterial::Make(geo.pocketBounciness);
    Builder b{root, root->world()};
    const float X = data.m_BoxSize.x, Z = data.m_BoxSize.z;
    const float w = geo.cushionWidth, h = geo.cushionHeight, rw = geo.railWidth, rh = geo.railHeight;

    // Rails: behind the cushions and the pockets' backs all round, untagged (balls meet them
    // only by leaving the table).
    float behind = w;
    // Without pockets the rails start right at the cushions' backs; with them, the deepest of
    // cushion, corner hole and side hole decides.
    if (geo.pockets) {
        const TableData::Pockets& pk = *geo.pockets;
        // The two jaw points of a corner lie c along each nose line from where the lines meet, so
        // the mouth is the diagonal of a c by c square: 1.02 gives c = 0.721.
        const float c = pk.cornerMouth / std::sqrt(2.0f), s = pk.sideMouth / 2;
        // How far the hole reaches past a nose line: the offset of its centre plus its radius,
        // with the defaults 0.028 + 0.75 = 0.778.
        const float corner =
            (-c + std::sqrt(2 * pk.cornerHoleRadius * pk.cornerHoleRadius - c * c)) / 2 + pk.cornerHoleRadius;
        // The same for a side hole: 0.556 + 0.8 = 1.356, which exceeds both the 0.5 cushion and
        // the corner, so `behind` becomes 1.406.
        const float side = std::sqrt(pk.sideHoleRadius * pk.sideHoleRadius - s * s) + pk.sideHoleRadius;
        behind = std::max({w, corner, side}) + 0.05f;
    }
    const float outerX = X / 2 + behind, outerZ = Z / 2 + behind;
    // The head and foot rails run the full outer width including the corners; the left and right
    // ones fit between them, so the ring closes without overlap.
    b.Box("rail_head", "Untagged", {-(outerX + rw / 2), rh / 2, 0}, {rw, rh, 2 * (outerZ + rw)},
          out.m_CushionMaterial);
    b.Box("rail_foot", "Untagged", {outerX + rw / 2, rh / 2, 0}, {rw, rh, 2 * (outerZ + rw)},
          out.m_CushionMaterial);
    b.Box("rail_left", "Untagged", {0, rh / 2, outerZ + rw / 2}, {2 * outerX, rh, rw}, out.m_CushionMaterial);
    b.Box("rail_right", "Untagged", {0, rh / 2, -(outerZ + rw / 2)}, {2 * outerX, rh, rw},
          out.m_CushionMaterial);

    // Stays empty for a carom table, whose bed is then unbroken.
    std::vector<PlaneCollider::Hole> holes;
    const Vector2 bedSize{X + 2 * geo.bedMargin, Z + 2 * geo.bedMargin};
    if (!geo.pockets) {
        // Carom: four straight cushions; the long ones run past the short ones at the corners.
        b.Box("cushion_left", "cushion", {0, h / 2, Z / 2 + w / 2}, {X + 2 * w, h, w}, out.m_CushionMaterial);
        b.Box("cushion_right", "cushion", {0, h / 2, -(Z / 2 + w / 2)}, {X + 2 * w, h, w},
              out.m_CushionMaterial);
        b.Box("cushion_head", "cushion", {-(X / 2 + w / 2), h / 2, 0}, {w, h, Z}, out.m_CushionMaterial);
        b.Box("cushion_foot", "cushion", {X / 2 + w / 2, h / 2, 0}, {w, h, Z}, out.m_CushionMaterial);
    } else {
        const TableData::Pockets& pk = *geo.pockets;
        const float c = pk.cornerMouth / std::sqrt(2.0f); // cut-back of each cushion at a corner
        const float s = pk.sideMouth / 2;                 // half the side mouth
        const float jr = pk.jawRadius;
        // Cushion segments between the pockets, each ending in a jaw on the nose line.
        struct Segment {
            const char* name;
            Vector3 from, to; // along the nose, at the cushion's nose height
            Vector3 outward;  // unit, away from the table
        };
        // Left is +z and foot is +x. With the default sizes the left head segment runs from x =
        // -13.496 to -0.575, leaving c free at the corner and s at the middle.
        const Segment segments[] = {
            {"cushion_left_head", {-(X / 2 - c), 0, Z / 2}, {-s, 0, Z / 2}, {0, 0, 1}},
            {"cushion_left_foot", {s, 0, Z / 2}, {X / 2 - c, 0, Z / 2}, {0, 0, 1}},
            {"cushion_right_head", {-(X / 2 - c), 0, -Z / 2}, {-s, 0, -Z / 2}, {0, 0, -1}},
            {"cushion_right_foot", {s, 0, -Z / 2}, {X / 2 - c, 0, -Z / 2}, {0, 0, -1}},
            {"cushion_head", {-X / 2, 0, -(Z / 2 - c)}, {-X / 2, 0, Z / 2 - c}, {-1, 0, 0}},
            {"cushion_foot", {X / 2, 0, -(Z / 2 - c)}, {X / 2, 0, Z / 2 - c}, {1, 0, 0}},
        };
        // Counts on across the segments, so the twelve jaws get distinct names, jaw_0 to jaw_11.
        int jaw = 0;
        for (const Segment& seg : segments) {
            // Moving out by half the width puts the box's inner face exactly on the nose line.
            const Vector3 mid = (seg.from + seg.to) * 0.5f + seg.outward * (w / 2);
            const Vector3 along = seg.to - seg.from;
            const Vector3 size =
                seg.outward.x != 0 ? Vector3{w, h, std::fabs(along.z)} : Vector3{std::fabs(along.x), h, w};
            b.Box(seg.name, "cushion", {mid.x, h / 2, mid.z}, size, out.m_CushionMaterial);
            for (const Vector3& end : {seg.from, seg.to}) {
                // Upright, reaching well above and below a ball so it is always met side-on.
                const Vector3 at = end + seg.outward * jr;
                // The centre sits one jaw radius behind the nose line, so the round touches that
                // line at the segment's end and never stands out in front of the cushion.
                b.Make("jaw_" + std::to_string(jaw++), "cushion", {at.x, 0, at.z})
                    ->AddComponent<CapsuleCollider>(CapsuleCollider::Desc{.radius = jr,
                                                                          .height = 2 + 2 * jr,
                                                                          .direction = 1,
                                                                          .material = out.m_CushionMaterial});
            }
        }
        // Pockets: each hole's circle passes through its two jaw points.
        std::vector<Pocket> pockets;
        // The centre lies on the corner's diagonal, e beyond both nose lines. Its distance to a
        // jaw point gives (c + e)² + e² = r², and this is the larger root. The hole's diameter
        // must be at least the mouth, or the root has no real value.
        const float e = (-c + std::sqrt(2 * pk.cornerHoleRadius * pk.cornerHoleRadius - c * c)) / 2;
        // By Pythagoras from half the mouth and the radius; here too the diameter must be at least
        // the mouth.
        const float es = std::sqrt(pk.sideHoleRadius * pk.sideHoleRadius - s * s);
        // Angle at the hole's centre between the mouth's direction and one jaw point. `mouth` has
        // to be of unit length, as only the jaw offset is divided by its length. A default side
        // pocket gives acos(0.556 / 0.8), about 46 degrees.
        const auto halfAngle = [](Vector2 hole, Vector2 jawPoint, Vector2 mouth) {
            const float dx = jawPoint.x - hole.x, dz = jawPoint.y - hole.y;
            const float len = std::sqrt(dx * dx + dz * dz);
            return dmath::AcosDeg((dx * mouth.x + dz * mouth.y) / len);
        };
        const float inv = 1 / std::sqrt(2.0f);
        const struct {
            const char* name;
            float sx, sz;
        } corners[] = {{"pocket_0", -1, 1}, {"pocket_2", 1, 1}, {"pocket_3", -1, -1}, {"pocket_5", 1, -1}};
        // One jaw point is enough, because the other mirrors it across the diagonal.
        for (const auto& k : corners) {
            const Vector2 hole{k.sx * (X / 2 + e), k.sz * (Z / 2 + e)};
            const Vector2 mouth{-k.sx * inv, -k.sz * inv};
            pockets.push_back({k.name, hole, pk.cornerHoleRadius, mouth,
                               halfAngle(hole, {k.sx * (X / 2 - c), k.sz * Z / 2}, mouth)});
        }
        for (const auto& [name, sz] : {std::pair{"pocket_1", 1.0f}, std::pair{"pocket_4", -1.0f}}) {
            const Vector2 hole{0, sz * (Z / 2 + es)};
            const Vector2 mouth{0, -sz};
            pockets.push_back(
                {name, hole, pk.sideHoleRadius, mouth, halfAngle(hole, {s, sz * Z / 2}, mouth)});
        }
        // The bed's hole and the cup share centre and radius, so the opening and the wall beneath
        // it line up.
        for (const Pocket& p : pockets) {
            holes.push_back({p.hole, p.radius});
            b.Make(p.name, "Pocket", {p.hole.x, 0, p.hole.y})
                ->AddComponent<CupCollider>(CupCollider::Desc{.radius = p.radius,
                                                              .depth = pk.depth,
                                                              .wallHeight = pk.wallHeight,
                                                              .mouthDirection = p.mouth,
                                                              .mouthHalfAngle = p.halfAngle,
                                                              .material = out.m_PocketMaterial});
        }
    }
    // Must follow the pocket loop: a bed made earlier would get no holes.
    b.Make("bottom", "Untagged", {})
        ->AddComponent<PlaneCollider>(
            PlaneCollider::Desc{.size = bedSize, .holes = holes, .material = out.m_BedMaterial});
    return out;
}
