#pragma once
// PNG files in and out: screenshots, and pictures read from the system's packages (flags).

#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Writes width × height RGBA pixels (rows from the top); false with `error` when it cannot.
bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);
// Reads a PNG into a texture (RGBA); none when the file is missing or not a picture.
std::shared_ptr<Texture> ReadPng(const std::string& file);

} // namespace eng
