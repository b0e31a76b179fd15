#pragma once
// An object of a scene: name, tag, layer, active flag, parent and children (through its
// Transform), and components. Objects are made and destroyed only by their World.

#include "engine/core/Component.h"
#include "engine/core/Message.h"
#include "engine/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;

class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }

    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    Transform* transform() const { return m_Transform; }
    World& world() const { return *m_World; }
    // The scene this object was built in (empty for objects kept alive across loads).
    const std::string& scene() const { return m_Scene; }

    GameObject* parent() const { return m_Parent; }
    const std::vector<GameObject*>& children() const { return m_Children; }
    // A descendant by a path of child names ("Pivot/bg/text"), inactive ones included.
    GameObject* Find(std::string_view path) const;

    // Adds a component. `init` runs before the component's creation handler, so a builder can
    // set its fields first (as values authored on a scene object would be).
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* c = owned.get();
        Attach(std::move(owned), {});
        return c;
    }
    template <class T> T* AddComponentWith(const std::function<void(T&)>& init) {
        auto owned = std::make_unique<T>();
        T* c = owned.get();
        Attach(std::move(owned), [&init, c] { init(*c); });
        return c;
    }

    template <class T> T* GetComponent() const {
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_DestroyRequested) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_DestroyRequested) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* child : m_Children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->m_Parent)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }

    // Calls every handler named `method` on every behaviour of this object (if the object is
    // active). No handler is no error.
    void SendMessage(std::string_view method, const MessageArg& arg = {});
    // The same on this object and all its active descendants.
    void BroadcastMessage(std::string_view method, const MessageArg& arg = {});

private:
    friend class World;
    friend class Transform;
    GameObject(World& world, std::string name);

    void Attach(std::unique_ptr<Component> c, const std::function<void()>& init);
    void RefreshActive(bool parentActive);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (GameObject* child : m_Children)
            child->CollectInChildren(out, includeInactive);
    }

    World* m_World;
    std::string m_Name;
    std::string m_Tag = "Untagged";
    std::string m_Scene;
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_DestroyRequested = false;
    bool m_KeepAlive = false;
    double m_DestroyAt = -1; // scaled time of a delayed destruction
    GameObject* m_Parent = nullptr;
    std::vector<GameObject*> m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;
    Transform* m_Transform = nullptr;
};

} // namespace eng
