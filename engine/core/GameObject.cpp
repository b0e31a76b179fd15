/*
 * Builds scene objects, attaches components to them, spreads activity down the hierarchy and
 * delivers messages by name. An object owns its components, while its parent and child links are
 * plain pointers. Activity is an own flag plus a derived hierarchy flag, and RefreshActive passes
 * news on only when the derived one flips.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

namespace eng {

GameObject::GameObject(World& world, std::string name) : m_World(&world), m_Name(std::move(name)) {
    auto t = std::unique_ptr<Transform>(new Transform());
    m_Transform = t.get();
    // The transform is linked by hand instead of through Attach, so it is the first component and
    // gets no OnAttached call.
    t->m_GameObject = this;
    m_Components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c, const std::function<void()>& init) {
    Component* raw = c.get();
    // The owner pointer and the list entry come first, so that init and the handlers can already
    // use gameObject() and GetComponent.
    raw->m_GameObject = this;
    m_Components.push_back(std::move(c));
    if (auto* b = dynamic_cast<Behaviour*>(raw)) m_World->RegisterBehaviour(b);
    if (init) init();
    raw->OnAttached();
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    RefreshActive(m_Parent ? m_Parent->m_ActiveInHierarchy : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && m_ActiveSelf;
    // Under an inactive parent, SetActive(true) gives now = false, which equals the stored flag,
    // so nobody is told.
    if (now == m_ActiveInHierarchy) return;
    m_ActiveInHierarchy = now;
    // Index loops: a creation handler may add components or children while we walk.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component* c = m_Components[i].get();
        if (!c->m_DestroyRequested) c->OnHierarchyActiveChanged(now);
        // The nested call has already passed the newer value on; continuing would send the stale
        // one.
        if (m_ActiveInHierarchy != now) return; // a handler changed it again
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->RefreshActive(m_ActiveInHierarchy);
}

// Takes the first live child of each name and never backtracks: if the first "a" has no "b", "a/b"
// fails even when a second "a" has one. Empty parts are skipped, so "a//b" equals "a/b", and an
// empty path gives null.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (GameObject* c : at->m_Children)
            if (!c->m_DestroyRequested && c->m_Name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

void GameObject::SendMessage(std::string_view method, const MessageArg& arg) {
    if (!m_ActiveInHierarchy) return;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(m_Components[i].get()); b && !b->m_DestroyRequested)
            b->HandleMessage(method, arg);
}

void GameObject::BroadcastMessage(std::string_view method, const MessageArg& arg) {
    if (!m_ActiveInHierarchy) return;
    SendMessage(method, arg);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessage(method, arg);
}

} // namespace eng
