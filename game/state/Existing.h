#pragma once
// The instance of a scene singleton if the current World has one, without ever making one:
// the registered instance, else an active one found in the World (and registered by S()).
// A singleton's registration belongs to one World, so after another World has been current
// (two tables in one process) the instance is found again rather than taken as missing; and
// a class that creates itself when missing (L_Singleton) is not created by asking.

#include "engine/core/World.h"

template <class T> T* Existing() {
    if (T::HasInstance()) return T::S();
    eng::World* w = eng::World::CurrentOrNull();
    return w && w->template FindObjectOfType<T>() ? T::S() : nullptr;
}
