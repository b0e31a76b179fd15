#include "game/shot/BallInHand.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/shot/TableTouch.h"
#include "game/state/TableControls.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

namespace ball_in_hand {

eng::Camera* TouchCamera() {
    return TableControls::Get().CurrentCamera();
}

bool TopView() {
    return TableControls::Get().IsTopView();
}

bool TouchPoint(eng::Vector3& point) {
    eng::Camera* camera = TouchCamera();
    if (!camera) return false;
    point = table_touch::WorldPoint(*camera, 0);
    return true;
}

eng::GameObject* BallOf(const eng::RaycastHit& hit) {
    eng::GameObject* g = hit.collider ? hit.collider->gameObject() : nullptr;
    if (!g) return nullptr;
    if (g->GetComponent<U_Ball>()) return g;
    eng::GameObject* parent = g->parent();
    // A handle carries no U_Ball itself, so its direct parent is tried; nothing higher up is
    // looked at.
    return parent && parent->GetComponent<U_Ball>() ? parent : nullptr;
}

void RayDown(eng::Vector3 from, unsigned mask, std::vector<eng::RaycastHit>& hits) {
    // Cleared first, so without a physics world the caller gets an empty list.
    hits.clear();
    if (eng::PhysicsWorld* physics = eng::PhysicsWorld::Of(eng::World::Current()))
        physics->RaycastAll(from, eng::Vector3::down(), 1000, mask, hits);
}

void RestoreRadius(float radius) {
    if (!T_BallPosition::HasInstance()) return;
    T_BallPosition* rack = T_BallPosition::S();
    if (rack->IsBallStoped()) rack->SetRadius(radius);
}

} // namespace ball_in_hand
