/*
 * Keeps one value between 0 and 1 and shows it through the foreground and the thumb. Screen input
 * is turned into a fraction of the box and passed to SetValue, which clamps, snaps, redraws and
 * then notifies.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIBoxCollider.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Slider::Awake() {
    // The full length must be read before ShowValue shortens the widget. Until then it is -1,
    // which keeps ShowValue from resizing it.
    if (Widget* fg = foreground.Get())
        m_FullLength = direction == Direction::LeftToRight ? fg->width() : fg->height();
    ShowValue();
}

void Slider::SetValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (numberOfSteps > 1) {
        // Both ends count as steps, so 5 steps leave 4 intervals: 0.6 becomes 2.4, rounds to 2 and
        // gives 0.5.
        float steps = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    bool changed = v != m_Value;
    m_Value = v;
    ShowValue();
    // Runs last, so handlers find the new value stored and shown.
    if (changed) onChange.Invoke();
}

void Slider::SetValueFromScreen(Vector2 pixels, const Camera& camera) {
    const UIBoxCollider* box = gameObject()->GetComponent<UIBoxCollider>();
    if (!box) return;
    Vector3 world = camera.ScreenToWorldPoint({pixels.x, pixels.y, 0});
    Vector3 local = transform()->InverseTransformPoint(world);
    bool horizontal = direction == Direction::LeftToRight;
    float extent = horizontal ? box->size.x : box->size.y;
    if (extent <= 0) return;
    float start = (horizontal ? box->center.x : box->center.y) - extent * 0.5f;
    // For a box 200 wide centred on 0, start is -100 and a local x of 50 gives 0.75. Points beyond
    // the box are clamped by SetValue.
    SetValue(((horizontal ? local.x : local.y) - start) / extent);
}

void Slider::ShowValue() {
    bool horizontal = direction == Direction::LeftToRight;
    if (Widget* fg = foreground.Get()) {
        if (auto* sprite = dynamic_cast<Sprite*>(fg); sprite && sprite->type == Sprite::Type::Filled)
            sprite->SetFillAmount(m_Value);
        else if (m_FullLength >= 0) {
            int length = static_cast<int>(std::lround(static_cast<float>(m_FullLength) * m_Value));
            if (horizontal)
                fg->SetWidth(length);
            else
                fg->SetHeight(length);
        }
    }
    if (Transform* t = thumb.Get()) {
        const UIBoxCollider* box = gameObject()->GetComponent<UIBoxCollider>();
        if (box) {
            Vector3 p = t->localPosition();
            float extent = horizontal ? box->size.x : box->size.y;
            float at = (horizontal ? box->center.x : box->center.y) - extent * 0.5f + extent * m_Value;
            if (horizontal)
                p.x = at;
            else
                p.y = at;
            t->SetLocalPosition(p);
        }
    }
}

} // namespace eng
