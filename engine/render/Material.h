#pragma once
// A material: a colour, a main texture and further textures by shader slot name ("_Cube"
// for a reflection cube). A plain description the renderer reads.

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

// Which program draws a material: lit (a key light, a fill from the room, highlights and the
// "_Cube" reflection), or unlit (its colour and texture as they are: lines, markers, shadows).
enum class ShaderKind { Lit, Unlit };

class Material {
public:
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureScale{1, 1};
    ShaderKind shader = ShaderKind::Lit;
    float glossiness = 0.3f;   // 0 matt cloth .. 1 polished ball
    float reflectivity = 0.0f; // share of the "_Cube" reflection (or the room's) mixed in
    bool transparent = false;  // drawn after the opaque ones, blended, without depth writes
    int renderQueue = 0;       // order among the transparent ones

    void SetTexture(std::string_view slot, std::shared_ptr<Texture> texture) {
        m_Textures[std::string(slot)] = std::move(texture);
    }
    std::shared_ptr<Texture> GetTexture(std::string_view slot) const {
        auto it = m_Textures.find(slot);
        return it == m_Textures.end() ? nullptr : it->second;
    }
    bool HasTexture(std::string_view slot) const { return m_Textures.find(slot) != m_Textures.end(); }

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

private:
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> m_Textures;
};

} // namespace eng
