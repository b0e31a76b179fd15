#include "engine/render/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace eng {

bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no picture to write";
        return false;
    }
    if (!stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

std::shared_ptr<Texture> ReadPng(const std::string& file) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) return nullptr;
    auto t = Texture::MakeImage(file, w, h);
    std::memcpy(t->pixels.data(), data, t->pixels.size());
    stbi_image_free(data);
    return t;
}

} // namespace eng
