#pragma once
// A component with a lifecycle, run by its World:
//   Awake            creation handler: when added to an active object (after the builder's
//                    init), or when its object first becomes active; once
//   OnEnable         each time it becomes enabled and active in the hierarchy
//   Start            once, at the start-call step of the first frame it is enabled and active
//   FixedUpdate      every physics step (only once started)
//   Update           every frame; LateUpdate after every behaviour's Update
//   OnDisable        each time it stops being enabled and active
//   OnDestroy        when destroyed (only if Awake ran)
//   OnApplicationQuit when the world quits
//   OnCollisionEnter when the physics reports a new contact of its object's body
// Tasks started here die when the object is deactivated or destroyed (disabling the
// behaviour alone leaves them running). Delayed calls by name keep running while the object
// is inactive and die with it.

#include "engine/core/Component.h"
#include "engine/core/Message.h"
#include "engine/task/Task.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Collision; // defined by engine/physics

class Behaviour : public Component {
public:
    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The engine's own FixedUpdate, Update and LateUpdate do nothing but note that the
    // behaviour has none, so the World stops calling them (a behaviour's type never changes).
    // An override must not call them.
    virtual void FixedUpdate() { m_NoFixedUpdate = true; }
    virtual void Update() { m_NoUpdate = true; }
    virtual void LateUpdate() { m_NoLateUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Tasks. StartCoroutine on an inactive object starts nothing (a warning is logged).
    TaskId StartCoroutine(Task task);
    void StopCoroutine(TaskId id);
    void StopAllCoroutines();
    bool IsRunning(TaskId id) const;

    // Handlers reached by name through GameObject::SendMessage and Invoke.
    void OnMessage(std::string name, std::function<void(const MessageArg&)> handler);
    bool HandleMessage(std::string_view method, const MessageArg& arg);

    // Delayed calls by name, in scaled time. Without a function the call goes to this
    // behaviour's handler of that name (see OnMessage).
    void Invoke(std::string name, float delay);
    void Invoke(std::string name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn = {});
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    bool awoken() const { return m_Awoken; }
    bool started() const { return m_Started; }

protected:
    Behaviour() = default;

private:
    friend class World;
    friend class GameObject;
    void OnAttached() override;
    void OnHierarchyActiveChanged(bool active) override;
    void OnBeforeDestroy() override;
    void UpdateEnabledState();

    struct Handler {
        std::string name;
        std::function<void(const MessageArg&)> fn;
    };
    std::vector<Handler> m_Handlers;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_OnEnableCalled = false; // between OnEnable and OnDisable
    bool m_InStartList = false;
    bool m_NoFixedUpdate = false, m_NoUpdate = false, m_NoLateUpdate = false;
};

} // namespace eng
