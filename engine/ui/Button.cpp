/*
 * The enabled state lives only in the object's box collider: SetState writes it, isEnabled reads
 * it, and without a collider the button always counts as enabled.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIBoxCollider.h"
#include "engine/ui/UISound.h"

namespace eng {

bool Button::isEnabled() const {
    const UIBoxCollider* box = gameObject()->GetComponent<UIBoxCollider>();
    return !box || box->enabled;
}

void Button::SetState(bool enabledState) {
    if (UIBoxCollider* box = gameObject()->GetComponent<UIBoxCollider>()) box->enabled = enabledState;
}

void Button::Click() {
    if (clickSound) UISound::Play(clickSound);
    onClick.Invoke();
}

} // namespace eng
