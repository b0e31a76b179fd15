#pragma once
// Draws its object's mesh with a material (the mesh arrives with the renderer; the material
// is what game code sets).

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>

namespace eng {

class MeshRenderer : public Component {
public:
    std::shared_ptr<Material> material = std::make_shared<Material>();
    bool enabled = true;
};

} // namespace eng
