#pragma once
// A component lives on one GameObject and dies with it. Behaviours (engine/core/Behaviour.h)
// are the components with a lifecycle; physics bodies, colliders and widgets are components too.

#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject* gameObject() const { return m_GameObject; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Destroyed, or being destroyed right now.
    bool destroyRequested() const { return m_DestroyRequested; }

protected:
    Component() = default;

    // Called by the object when it becomes active or inactive in the hierarchy, and when the
    // component is added or about to be destroyed. Behaviours run their lifecycle from these.
    virtual void OnAttached() {}
    virtual void OnHierarchyActiveChanged(bool /*active*/) {}
    virtual void OnBeforeDestroy() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* m_GameObject = nullptr;
    bool m_DestroyRequested = false;
};

} // namespace eng
