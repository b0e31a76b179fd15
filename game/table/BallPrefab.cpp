/*
 * Builds one ball object with its parts and hands back a pointer to it. The collider and body go
 * on the ball itself, while the model and shadow are children whose handles are given to U_Ball,
 * so the three parts have to exist before the fields of U_Ball are filled in.
 */
#include "game/table/BallPrefab.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/table/U_Ball.h"
#include "game/table/U_BallSahdow.h"

using namespace eng;

GameObject* BallPrefab::Instantiate(Transform* parent, float radius) const {
    World& world = parent ? parent->gameObject()->world() : World::Current();
    // Made on the first call and kept, so the balls of one prefab object share it; a bounciness
    // changed after that call no longer reaches new balls.
    if (!m_Material) m_Material = PhysicsMaterial::Make(bounciness);
    GameObject* ball = nullptr;
    world.Build([&] {
        ball = world.CreateObject("ball", parent ? parent->gameObject() : nullptr);
        ball->SetTag(tag);
        ball->SetLayer(layer);
        ball->AddComponent<SphereCollider>(SphereCollider::Desc{.radius = radius, .material = m_Material});
        ball->AddComponent<Rigidbody>(Rigidbody::Desc{.mass = mass,
                                                      .angularDrag = angularDrag,
                                                      .maxAngularVelocity = 100,
                                                      .sleepThreshold = sleepThreshold});
        GameObject* model = world.CreateObject("Model", ball);
        GameObject* shadow = world.CreateObject("Shadow", ball);
        auto* sh = shadow->AddComponent<U_BallSahdow>();
        sh->m_Y = shadowY;
        if (controller) {
            GameObject* c = world.CreateObject("Controller", ball);
            c->SetActive(false);
        }
        auto* u = ball->AddComponent<U_Ball>();
        u->m_Ball = model->transform();
        u->m_Shadow = shadow;
    });
    return ball;
}
