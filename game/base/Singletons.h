#pragma once
// The four singleton bases through which every part reaches the one instance of a class.
// They differ only in how `S()` finds the instance, whether it may create one, and what
// happens at application quit:
//
//   base               while quitting   registered   not registered
//   L_Singleton        stored value     it           find an active T, else create one
//   L_SingletonNULL    stored value     it           find an active T, else none
//   GSingleton         none             it           none (no lookup)
//   GSingletonCreate   none             it           find, else create
//
// The creation handler (Awake) registers the object; a later registration replaces an
// earlier one. A class whose holder may be loaded twice checks `IsDuplicate()` at the top of
// its own Awake, sets `m_WillDestroy` and returns, so the duplicate stays inert and its
// destruction frees nothing of the registered instance.
//
// The per-type statics belong to one World: a new World (every test makes its own) starts
// with no instance and not quitting.

#include "engine/core/World.h"
#include "game/base/L_Behaviour.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace singleton_detail {

// The unqualified class name of T, as objects created for a singleton are named.
template <class T> std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// Registration state of one type in the current world. The current world is the thread's,
// and so is this: worlds on different threads (simulators for bots and checks) share nothing.
template <class T> struct Slot {
    struct Registration {
        eng::Ref<T> instance;
        bool quitting = false;
        uint64_t world = 0;
    };
    static Registration& R() {
        static thread_local Registration r;
        return r;
    }

    static void Sync() {
        eng::World* w = eng::World::CurrentOrNull();
        uint64_t id = w ? w->id() : 0;
        Registration& r = R();
        if (id != r.world) {
            r.world = id;
            r.instance.Reset();
            r.quitting = false;
        }
    }
    static T* Find() {
        eng::World* w = eng::World::CurrentOrNull();
        return w ? w->FindObjectOfType<T>() : nullptr;
    }
    static T* Create() {
        eng::GameObject* g = eng::World::Current().CreateObject(TypeName<T>());
        return g->AddComponent<T>();
    }
};

} // namespace singleton_detail

namespace singleton_detail {
// What the four bases share: the duplicate flag, registration at creation, and the queries.
template <class T, class BaseBehaviour> class Base : public BaseBehaviour {
protected:
    using Slot = singleton_detail::Slot<T>;

public:
    bool m_WillDestroy = false;

    static bool HasInstance() {
        Slot::Sync();
        return static_cast<bool>(Slot::R().instance);
    }
    static bool applicationIsQuitting() {
        Slot::Sync();
        return Slot::R().quitting;
    }
    // The duplicate test at the top of a persistent class's Awake: another instance of this
    // type is registered. (A lookup through S() before this object's Awake may already have
    // registered this very object; that is no duplicate.)
    bool IsDuplicate() const {
        Slot::Sync();
        T* registered = Slot::R().instance.Get();
        return registered && registered != static_cast<const T*>(this);
    }

    void Awake() override {
        Slot::Sync();
        Slot::R().instance = static_cast<T*>(this);
    }

protected:
    // S() when registered; otherwise an active T found in the world (and registered), or a
    // new one when `create`.
    static T* Lookup(bool create) {
        if (T* t = Slot::R().instance.Get()) return t;
        T* found = Slot::Find();
        if (!found && create) found = Slot::Create();
        if (found) Slot::R().instance = found;
        return found;
    }
    void Unregister() {
        Slot::Sync();
        if (!m_WillDestroy) Slot::R().instance.Reset();
    }
    static void SetQuitting(bool clearInstance) {
        Slot::Sync();
        if (clearInstance) Slot::R().instance.Reset();
        Slot::R().quitting = true;
    }
};
} // namespace singleton_detail

template <class T> class L_Singleton : public singleton_detail::Base<T, L_Behaviour> {
    using B = singleton_detail::Base<T, L_Behaviour>;

public:
    static T* S() {
        B::Slot::Sync();
        return B::Slot::R().quitting ? B::Slot::R().instance.Get() : B::Lookup(true);
    }
    void OnDestroy() override {
        L_Behaviour::OnDestroy();
        B::Unregister();
    }
    void OnApplicationQuit() override { B::SetQuitting(false); }
};

template <class T> class L_SingletonNULL : public singleton_detail::Base<T, L_Behaviour> {
    using B = singleton_detail::Base<T, L_Behaviour>;

public:
    static T* S() {
        B::Slot::Sync();
        return B::Slot::R().quitting ? B::Slot::R().instance.Get() : B::Lookup(false);
    }
    void OnDestroy() override {
        B::Unregister();
        L_Behaviour::OnDestroy();
    }
    void OnApplicationQuit() override { B::SetQuitting(false); }
};

template <class T> class GSingleton : public singleton_detail::Base<T, GBase> {
    using B = singleton_detail::Base<T, GBase>;

public:
    static T* S() {
        B::Slot::Sync();
        return B::Slot::R().quitting ? nullptr : B::Slot::R().instance.Get();
    }
    void OnDestroy() override {
        GBase::OnDestroy();
        B::Unregister();
    }
    void OnApplicationQuit() override { B::SetQuitting(true); }
};

template <class T> class GSingletonCreate : public singleton_detail::Base<T, GBase> {
    using B = singleton_detail::Base<T, GBase>;

public:
    static T* S() {
        B::Slot::Sync();
        return B::Slot::R().quitting ? nullptr : B::Lookup(true);
    }
    void OnDestroy() override {
        GBase::OnDestroy();
        B::Unregister();
    }
    void OnApplicationQuit() override { B::SetQuitting(true); }
};

// Field annotations for an editor: a field shown read-only, or as a range between two
// limits. They change nothing at run time; they mark authored values and their limits.
struct ReadOnlyAttribute {};
struct MinMaxRangeAttribute {
    float minLimit = 0;
    float maxLimit = 1;
};
