/*
 * Each tween maps the shaped value onto its property as from + (to - from) * v, where 0 gives from
 * and 1 gives to.
 */
#include "engine/ui/Tweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Widget.h"

namespace eng {

void TweenPosition::SetStartToCurrentValue() {
    from = transform()->localPosition();
}
void TweenPosition::SetEndToCurrentValue() {
    to = transform()->localPosition();
}

void TweenPosition::OnUpdate(float v, bool) {
    // The value is not clamped here, so a curve that returns 1.1 carries the object a tenth of the
    // way past its end.
    transform()->SetLocalPosition(from + (to - from) * v);
}

void TweenScale::OnUpdate(float v, bool) {
    transform()->SetLocalScale(from + (to - from) * v);
}

void TweenAlpha::OnUpdate(float v, bool) {
    float a = from + (to - from) * v;
    // A widget takes precedence: the panel's alpha changes only when the object has no widget.
    if (Widget* w = gameObject()->GetComponent<Widget>())
        w->SetAlpha(a);
    else if (Panel* p = gameObject()->GetComponent<Panel>())
        p->alpha = a;
}

void TweenColor::OnUpdate(float v, bool) {
    if (Widget* w = gameObject()->GetComponent<Widget>()) w->color = Color::LerpUnclamped(from, to, v);
}

} // namespace eng
