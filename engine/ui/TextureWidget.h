#pragma once
// A whole texture drawn as a widget (a box background, a downloaded profile picture, the
// full-screen backdrop behind a popup).

#include "engine/render/Texture.h"
#include "engine/ui/Widget.h"

#include <memory>
#include <string>

namespace eng {

class TextureWidget : public Widget {
public:
    std::shared_ptr<Texture> mainTexture;
    std::string texturePath; // where the renderer loads it from, when no texture is set
    Rect uvRect{0, 0, 1, 1};

    // The texture's own size (unchanged without a texture).
    void MakePixelPerfect() override {
        if (mainTexture && mainTexture->width > 0 && mainTexture->height > 0)
            SetDimensions(mainTexture->width, mainTexture->height);
    }
};

} // namespace eng
