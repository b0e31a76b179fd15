#pragma once
// Base of everything the world owns (objects and their components), and `Ref<T>`, a handle
// that knows when what it names has been destroyed. Game code keeps Refs wherever it holds
// another object across frames: a destroyed object reads as empty, never as a dangling pointer.

#include <memory>
#include <string>

namespace eng {

class World;

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : m_Life(std::make_shared<LifeToken>()) {}
    virtual ~Object() { m_Life->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // False once the world has destroyed this object (its memory may still be held).
    bool IsAlive() const { return m_Life->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return m_Life; }

private:
    std::shared_ptr<LifeToken> m_Life;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_Ptr(p), m_Life(p ? p->Life() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.Get()) {}

    T* Get() const { return (m_Ptr && m_Life->alive) ? m_Ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    void Reset() { *this = Ref(); }
    // True when a non-empty reference was set and its object has since been destroyed.
    bool WasDestroyed() const { return m_Ptr && !m_Life->alive; }

private:
    T* m_Ptr = nullptr;
    std::shared_ptr<LifeToken> m_Life;
};

} // namespace eng
