#pragma once
// A check box or a tab: on or off, flipped by a tap. Toggles of the same group (above 0)
// are radio buttons: switching one on switches the others off, and a tap never switches
// the one that is on off. The marker widget shows the state by its alpha.

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/HandlerList.h"
#include "engine/ui/Widget.h"

namespace eng {

class Toggle : public Behaviour {
public:
    int group = 0;
    bool startsActive = false;
    Ref<Widget> activeSprite;
    HandlerList onChange;

    bool value() const { return m_Value; }
    // Sets the state; the change handlers run when it changes.
    void Set(bool on);
    // What a tap does.
    void OnTap();

    void Awake() override;

private:
    void Apply(bool on, bool notify);
    bool m_Value = false;
};

} // namespace eng
