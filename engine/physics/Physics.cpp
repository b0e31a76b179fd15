/*
 * Forwards casts to the physics of the current world, which Current looks up anew on each call.
 * The single-hit versions run the full cast and keep the front of its list, which PhysicsWorld
 * sorts by distance.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
PhysicsWorld* Current() {
    World* w = World::CurrentOrNull();
    // Null without a current world or without a PhysicsWorld in it; the casts then return their
    // empty list.
    return w ? PhysicsWorld::Of(*w) : nullptr;
}
} // namespace

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            unsigned layerMask) {
    std::vector<RaycastHit> hits;
    if (PhysicsWorld* p = Current()) p->RaycastAll(origin, direction, maxDistance, layerMask, hits);
    return hits;
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance, unsigned layerMask) {
    std::vector<RaycastHit> hits;
    if (PhysicsWorld* p = Current())
        p->SphereCastAll(origin, radius, direction, maxDistance, layerMask, hits);
    return hits;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      unsigned layerMask) {
    // Collects every hit, so it costs as much as RaycastAll. On false, hit keeps what the caller
    // had in it.
    std::vector<RaycastHit> hits = RaycastAll(origin, direction, maxDistance, layerMask);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         unsigned layerMask) {
    std::vector<RaycastHit> hits = SphereCastAll(origin, radius, direction, maxDistance, layerMask);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

} // namespace eng
