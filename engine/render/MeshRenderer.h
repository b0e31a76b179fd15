#pragma once
// Draws its object's mesh with a material, placed by the object's transform. The material is
// what game code changes (a colour, a texture); the mesh is usually one of the procedural
// shapes of Mesh.h, shared between objects.

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace eng {

class MeshRenderer : public Component {
public:
    std::shared_ptr<Material> material = std::make_shared<Material>();
    std::shared_ptr<Mesh> mesh;
    bool enabled = true;
};

} // namespace eng
