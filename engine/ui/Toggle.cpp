/*
 * Every state change goes through Apply: it switches off the rest of the group, stores the state,
 * sets the marker's alpha, then runs the handlers, so a handler already reads the new value.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

void Toggle::Awake() {
    // Silent for this toggle, but the others it switches off still notify.
    Apply(startsActive, false);
}

void Toggle::Set(bool on) {
    Apply(on, true);
}

void Toggle::OnTap() {
    if (group > 0)
        Set(true);
    else
        Set(!m_Value);
}

void Toggle::Apply(bool on, bool notify) {
    if (on && group > 0)
        for (Toggle* other : gameObject()->world().FindObjectsOfType<Toggle>(true))
            if (other != this && other->group == group && other->m_Value) other->Apply(false, true);
    bool changed = m_Value != on;
    m_Value = on;
    if (Widget* w = activeSprite.Get()) w->SetAlpha(on ? 1.0f : 0.0f);
    if (changed && notify) onChange.Invoke();
}

} // namespace eng
