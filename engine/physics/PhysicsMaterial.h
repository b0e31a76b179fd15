#pragma once
// Surface properties of a collider. Colliders share a material through a shared_ptr, so a
// change (the eight-ball rules set the bed's bounciness to 0) reaches every collider using it.

#include <memory>

namespace eng {

struct PhysicsMaterial {
    // How the bounciness of two touching colliders combines into the contact's restitution.
    enum class Combine { Average, Minimum, Multiply, Maximum };

    float bounciness = 0; // 0: no bounce, 1: no loss along the normal
    Combine bounceCombine = Combine::Average;

    static std::shared_ptr<PhysicsMaterial> Make(float bounciness, Combine combine = Combine::Average) {
        auto m = std::make_shared<PhysicsMaterial>();
        m->bounciness = bounciness;
        m->bounceCombine = combine;
        return m;
    }

    // The restitution of a contact between materials a and b (either may be missing, read as
    // bounciness 0 with Average). The stronger combine mode wins: Maximum, Multiply, Minimum,
    // then Average.
    static float CombinedBounciness(const PhysicsMaterial* a, const PhysicsMaterial* b) {
        const float ea = a ? a->bounciness : 0.0f;
        const float eb = b ? b->bounciness : 0.0f;
        const Combine ca = a ? a->bounceCombine : Combine::Average;
        const Combine cb = b ? b->bounceCombine : Combine::Average;
        const Combine c = static_cast<int>(ca) > static_cast<int>(cb) ? ca : cb;
        switch (c) {
        case Combine::Minimum:
            return ea < eb ? ea : eb;
        case Combine::Multiply:
            return ea * eb;
        case Combine::Maximum:
            return ea > eb ? ea : eb;
        case Combine::Average:
            break;
        }
        return (ea + eb) * 0.5f;
    }
};

} // namespace eng
