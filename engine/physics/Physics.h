#pragma once
// Queries on the current world's physics, for game code: Physics::SphereCastAll(...). With no
// physics installed they find nothing.

#include "engine/physics/RaycastHit.h"

#include <vector>

namespace eng {

struct Physics {
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = 1e30f,
                                              unsigned layerMask = kAllLayers);
    static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                 float maxDistance = 1e30f, unsigned layerMask = kAllLayers);
    // The nearest hit, if any.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                        unsigned layerMask = kAllLayers);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = 1e30f, unsigned layerMask = kAllLayers);
};

} // namespace eng
