#pragma once
// Keeps one holder object alive across scene loads. A second holder, loaded again with its
// scene, destroys itself at once; the first survives with "_<real time>" added to its name.

#include "engine/core/Behaviour.h"

class DS_KeepAlive : public eng::Behaviour {
public:
    static DS_KeepAlive* S() { return s_Instance.Get(); }

    void Awake() override;

private:
    static inline eng::Ref<DS_KeepAlive> s_Instance;
};
