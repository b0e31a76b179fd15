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
// earlier one. A class whose holder may be loaded twice checks `HasInstance()` at the top of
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
template <class T>
std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// Registration state of one type in the current world.
template <class T>
struct Slot {
    static inline eng::Ref<T> instance;
    static inline bool quitting = false;
    static inline uint64_t world = 0;

    static void Sync() {
        eng::World* w = eng::World::CurrentOrNull();
        uint64_t id = w ? w->id() : 0;
        if (id != world) {
            world = id;
            instance.Reset();
            quitting = false;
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

template <class T>
class L_Singleton : public L_Behaviour {
    using Slot = singleton_detail::Slot<T>;

public:
    bool m_WillDestroy = false;

    static T* S() {
        Slot::Sync();
        if (Slot::quitting) return Slot::instance.Get();
        if (T* t = Slot::instance.Get()) return t;
        T* found = Slot::Find();
        if (!found) found = Slot::Create();
        Slot::instance = found;
        return found;
    }
    static bool HasInstance() {
        Slot::Sync();
        return static_cast<bool>(Slot::instance);
    }
    static bool applicationIsQuitting() {
        Slot::Sync();
        return Slot::quitting;
    }

    void Awake() override {
        Slot::Sync();
        Slot::instance = static_cast<T*>(this);
    }
    void OnDestroy() override {
        L_Behaviour::OnDestroy();
        Slot::Sync();
        if (!m_WillDestroy) Slot::instance.Reset();
    }
    void OnApplicationQuit() override {
        Slot::Sync();
        Slot::quitting = true;
    }
};

template <class T>
class L_SingletonNULL : public L_Behaviour {
    using Slot = singleton_detail::Slot<T>;

public:
    bool m_WillDestroy = false;

    static T* S() {
        Slot::Sync();
        if (Slot::quitting) return Slot::instance.Get();
        if (T* t = Slot::instance.Get()) return t;
        T* found = Slot::Find();
        if (found) Slot::instance = found;
        return found;
    }
    static bool HasInstance() {
        Slot::Sync();
        return static_cast<bool>(Slot::instance);
    }
    static bool applicationIsQuitting() {
        Slot::Sync();
        return Slot::quitting;
    }

    void Awake() override {
        Slot::Sync();
        Slot::instance = static_cast<T*>(this);
    }
    void OnDestroy() override {
        Slot::Sync();
        if (!m_WillDestroy) Slot::instance.Reset();
        L_Behaviour::OnDestroy();
    }
    void OnApplicationQuit() override {
        Slot::Sync();
        Slot::quitting = true;
    }
};

template <class T>
class GSingleton : public GBase {
    using Slot = singleton_detail::Slot<T>;

public:
    bool m_WillDestroy = false;

    static T* S() {
        Slot::Sync();
        if (Slot::quitting) return nullptr;
        return Slot::instance.Get();
    }
    static bool HasInstance() { return S() != nullptr; }
    static bool applicationIsQuitting() {
        Slot::Sync();
        return Slot::quitting;
    }

    void Awake() override {
        Slot::Sync();
        Slot::instance = static_cast<T*>(this);
    }
    void OnDestroy() override {
        GBase::OnDestroy();
        Slot::Sync();
        if (!m_WillDestroy) Slot::instance.Reset();
    }
    void OnApplicationQuit() override {
        Slot::Sync();
        Slot::instance.Reset();
        Slot::quitting = true;
    }
};

template <class T>
class GSingletonCreate : public GBase {
    using Slot = singleton_detail::Slot<T>;

public:
    bool m_WillDestroy = false;

    static T* S() {
        Slot::Sync();
        if (Slot::quitting) return nullptr;
        if (T* t = Slot::instance.Get()) return t;
        T* found = Slot::Find();
        if (!found) found = Slot::Create();
        Slot::instance = found;
        return found;
    }
    static bool HasInstance() {
        Slot::Sync();
        return !Slot::quitting && static_cast<bool>(Slot::instance);
    }
    static bool applicationIsQuitting() {
        Slot::Sync();
        return Slot::quitting;
    }

    void Awake() override {
        Slot::Sync();
        Slot::instance = static_cast<T*>(this);
    }
    void OnDestroy() override {
        GBase::OnDestroy();
        Slot::Sync();
        if (!m_WillDestroy) Slot::instance.Reset();
    }
    void OnApplicationQuit() override {
        Slot::Sync();
        Slot::instance.Reset();
        Slot::quitting = true;
    }
};

// Editor annotations of the original tooling: a field shown read-only, or as a range between
// two limits. They change nothing at run time; kept so authored values keep their limits.
struct ReadOnlyAttribute {};
struct MinMaxRangeAttribute {
    float minLimit = 0;
    float maxLimit = 1;
};
