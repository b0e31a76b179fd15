#pragma once
// A click trigger: a tap that presses and releases on the object's box collider runs the
// click handlers in the order they were added. A disabled button (its collider off) takes no
// taps.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/HandlerList.h"

#include <memory>

namespace eng {

class Button : public Behaviour {
public:
    HandlerList onClick;
    std::shared_ptr<AudioClip> clickSound; // played at the UI volume

    // Whether taps reach it: its collider is on (a button without a collider takes only
    // Click() from code).
    bool isEnabled() const;
    void SetState(bool enabled);

    // What a tap does: the click sound, then every handler in order.
    void Click();
};

} // namespace eng
