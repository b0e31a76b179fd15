/*
 * Limits the fill to 0 to 1 and sizes the widget from its atlas entry.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>

namespace eng {

void Sprite::SetFillAmount(float amount) {
    m_FillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Sprite::MakePixelPerfect() {
    const Atlas::SpriteData* d = atlas ? atlas->Find(m_SpriteName) : nullptr;
    if (!d) return;
    SetDimensions(d->width, d->height);
}

} // namespace eng
