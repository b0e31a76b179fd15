#pragma once
// A two-state button: a sprite and, optionally, a label show the state. A click on its
// trigger flips the state (with m_AutoToggle); the flip is the trigger's last click handler,
// so handlers authored on the trigger still see the state from before the click.
// An empty m_ON_Msg leaves the label alone.

#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "game/base/L_Behaviour.h"

#include <string>

class DS_Toggle : public L_Behaviour {
public:
    bool m_Toggle = false;
    std::string m_ON, m_OFF;         // sprite names
    std::string m_ON_Msg, m_OFF_Msg; // localization keys
    eng::Ref<eng::Sprite> m_Sprite;  // optional
    bool m_AutoToggle = true;
    eng::Ref<eng::Label> m_Label; // the first label below it, found at creation

    void SetToggle(bool bOn);
    void Toggle();

    void Awake() override;
    void Start() override;
};
