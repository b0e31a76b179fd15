#include "engine/render/Texture.h"

namespace eng {

std::shared_ptr<Texture> Texture::MakeImage(std::string name, int width, int height, uint32_t rgba) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = width;
    t->height = height;
    t->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = static_cast<uint8_t>(rgba >> 24);
        t->pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
        t->pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
        t->pixels[i + 3] = static_cast<uint8_t>(rgba);
    }
    return t;
}

} // namespace eng
