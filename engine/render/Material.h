#pragma once
// A material: a colour, a main texture and further textures by shader slot name ("_Cube"
// for a reflection cube). A plain description the renderer reads.

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Material {
public:
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;

    void SetTexture(std::string_view slot, std::shared_ptr<Texture> texture) {
        m_Textures[std::string(slot)] = std::move(texture);
    }
    std::shared_ptr<Texture> GetTexture(std::string_view slot) const {
        auto it = m_Textures.find(slot);
        return it == m_Textures.end() ? nullptr : it->second;
    }
    bool HasTexture(std::string_view slot) const { return m_Textures.find(slot) != m_Textures.end(); }

private:
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> m_Textures;
};

} // namespace eng
