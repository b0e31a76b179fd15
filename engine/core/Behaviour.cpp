/*
 * Drives a behaviour's lifecycle from three flags: enabled, awoken, and whether OnEnable is still
 * waiting for its OnDisable. Attaching, activation changes and SetEnabled all lead to
 * UpdateEnabledState, which compares the wanted state with the last one reported and calls a
 * handler only on a difference. Tasks, delayed calls and the Start queue belong to the World, with
 * this behaviour as their owner.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

bool Behaviour::isActiveAndEnabled() const {
    return m_Enabled && gameObject()->activeInHierarchy() && !destroyRequested();
}

void Behaviour::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    UpdateEnabledState();
}

void Behaviour::UpdateEnabledState() {
    bool should = m_Awoken && m_Enabled && gameObject()->activeInHierarchy() && !destroyRequested();
    if (should && !m_OnEnableCalled) {
        // Set before the handler runs, so an OnEnable that disables its own behaviour gets the
        // matching OnDisable.
        m_OnEnableCalled = true;
        if (!m_Started) gameObject()->world().QueueStart(this);
        OnEnable();
    } else if (!should && m_OnEnableCalled) {
        m_OnEnableCalled = false;
        OnDisable();
    }
}

void Behaviour::OnAttached() {
    World& w = gameObject()->world();
    // While the world is being built, Awake is queued so that it runs after the builder's init. On
    // an inactive object it waits for OnHierarchyActiveChanged.
    if (w.building()) {
        w.QueueAwake(this);
        return;
    }
    if (gameObject()->activeInHierarchy()) {
        m_Awoken = true;
        Awake();
        UpdateEnabledState();
    }
}

void Behaviour::OnHierarchyActiveChanged(bool active) {
    World& w = gameObject()->world();
    if (active) {
        if (w.building()) {
            if (!m_Awoken) w.QueueAwake(this);
            return;
        }
        if (!m_Awoken) {
            // Marked first, so a nested activation change inside Awake cannot run it a second
            // time.
            m_Awoken = true;
            Awake();
        }
        UpdateEnabledState();
    } else {
        UpdateEnabledState();
        w.tasks().StopAll(this); // tasks die with the object's deactivation
    }
}

void Behaviour::OnBeforeDestroy() {
    // The order matters: OnDisable comes first, then tasks and delayed calls are cancelled, and
    // OnDestroy runs last. A behaviour that never awoke gets no OnDestroy.
    if (m_OnEnableCalled) {
        m_OnEnableCalled = false;
        OnDisable();
    }
    World& w = gameObject()->world();
    w.tasks().StopAll(this);
    w.CancelInvokes(this, {});
    if (m_Awoken) OnDestroy();
}

TaskId Behaviour::StartCoroutine(Task task) {
    if (!gameObject()->activeInHierarchy() || destroyRequested()) {
        Log::Warning("a task cannot start on \"" + gameObject()->name() + "\": the object is inactive");
        return {};
    }
    return gameObject()->world().tasks().Start(std::move(task), this);
}

void Behaviour::StopCoroutine(TaskId id) {
    gameObject()->world().tasks().Stop(id);
}
void Behaviour::StopAllCoroutines() {
    gameObject()->world().tasks().StopAll(this);
}
bool Behaviour::IsRunning(TaskId id) const {
    return gameObject()->world().tasks().IsRunning(id);
}

void Behaviour::OnMessage(std::string name, std::function<void(const MessageArg&)> handler) {
    m_Handlers.push_back({std::move(name), std::move(handler)});
}

bool Behaviour::HandleMessage(std::string_view method, const MessageArg& arg) {
    bool handled = false;
    // A handler may add handlers and so reallocate the vector, hence the index and the copied
    // function. One added under the same name during the loop is also called in this pass.
    for (size_t i = 0; i < m_Handlers.size(); ++i)
        if (m_Handlers[i].name == method) {
            auto fn = m_Handlers[i].fn; // the handler may register more handlers
            fn(arg);
            handled = true;
        }
    return handled;
}

void Behaviour::Invoke(std::string name, float delay) {
    // The rate of -1 marks a single call, and the function is left empty so that the call goes to
    // the handler of that name.
    InvokeRepeating(std::move(name), delay, -1);
}

void Behaviour::Invoke(std::string name, float delay, std::function<void()> fn) {
    gameObject()->world().AddInvoke(this, std::move(name), delay, -1, std::move(fn));
}

void Behaviour::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
    gameObject()->world().AddInvoke(this, std::move(name), delay, rate, std::move(fn));
}

void Behaviour::CancelInvoke(std::string_view name) {
    // An empty name is how CancelInvoke() asks the World to cancel everything, so here it is
    // ignored.
    if (!name.empty()) gameObject()->world().CancelInvokes(this, name);
}
void Behaviour::CancelInvoke() {
    gameObject()->world().CancelInvokes(this, {});
}
bool Behaviour::IsInvoking(std::string_view name) const {
    return gameObject()->world().HasInvoke(this, name);
}

} // namespace eng
