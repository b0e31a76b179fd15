#pragma once
// A picture from an atlas, named (a flag by its country code, an item by its name). A
// filled sprite shows only a part of itself (a power bar, a countdown ring).

#include "engine/ui/Atlas.h"
#include "engine/ui/Widget.h"

#include <memory>
#include <string>

namespace eng {

class Sprite : public Widget {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillDirection { Horizontal, Vertical, Radial360 };

    std::shared_ptr<const Atlas> atlas;
    Type type = Type::Simple;
    FillDirection fillDirection = FillDirection::Horizontal;
    bool invert = false;

    const std::string& spriteName() const { return m_SpriteName; }
    void SetSpriteName(std::string name) { m_SpriteName = std::move(name); }
    // Whether the atlas has the sprite (a missing one draws nothing).
    bool isValid() const { return atlas && atlas->Find(m_SpriteName); }

    float fillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);

    // The sprite's own size from the atlas (unchanged when the atlas lacks it).
    void MakePixelPerfect() override;

private:
    std::string m_SpriteName;
    float m_FillAmount = 1;
};

} // namespace eng
