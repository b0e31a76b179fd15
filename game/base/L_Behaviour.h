#pragma once
// The two base behaviours: they cache the components a game behaviour uses most. The caches
// start empty and are filled on first use; a cached component that has been destroyed is
// fetched again. `RB()` is a template so this header needs no physics: the body type is
// complete wherever a behaviour actually asks for its body.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace eng {
class Rigidbody;
}

namespace base_detail {
// The caches both base behaviours share.
class CachedComponents : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> tr;
    eng::Ref<eng::GameObject> go;
    eng::Ref<eng::Component> rb;

    eng::Transform* TR() {
        if (!tr) tr = transform();
        return tr.Get();
    }
    eng::GameObject* GO() {
        if (!go) go = gameObject();
        return go.Get();
    }
    template <class Body = eng::Rigidbody> Body* RB() {
        if (!rb) rb = gameObject()->GetComponent<Body>();
        return static_cast<Body*>(rb.Get());
    }
};
} // namespace base_detail

class L_Behaviour : public base_detail::CachedComponents {
public:
    // Destruction handler, then the quit handler (the engine's OnDestroy / OnApplicationQuit).
    void OnDestroy() override {}
    void OnApplicationQuit() override {}
};

// The general library's base: the same caches. It has no 2D body to cache: this game has
// no 2D physics.
class GBase : public base_detail::CachedComponents {
public:
    void OnDestroy() override {}
};
