/*
 * Keeps one flag and pushes it to the sprite and label through SetToggle, which clicks reach by
 * way of Toggle.
 */
#include "game/util/DS_Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

void DS_Toggle::Awake() {
    m_Label = GO()->GetComponentInChildren<eng::Label>(true);
    // Shows the authored state at once; the label must be found before this.
    SetToggle(m_Toggle);
}

void DS_Toggle::Start() {
    eng::Button* trigger = GO()->GetComponent<eng::Button>();
    // A second handler for this object would flip the state twice per click, leaving it unchanged.
    if (trigger && !trigger->onClick.Targets(this))
        trigger->onClick.Add([this] { Toggle(); }, this, "Toggle");
}

void DS_Toggle::SetToggle(bool bOn) {
    m_Toggle = bOn;
    if (eng::Sprite* s = m_Sprite.Get()) s->SetSpriteName(bOn ? m_ON : m_OFF);
    if (eng::Label* l = m_Label.Get(); l && !m_ON_Msg.empty()) l->SetKey(bOn ? m_ON_Msg : m_OFF_Msg);
}

void DS_Toggle::Toggle() {
    if (m_AutoToggle) SetToggle(!m_Toggle);
}
