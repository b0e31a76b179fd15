#pragma once
// A line through points, drawn as a flat strip `width` wide facing up from the table (the
// aiming guide lies on the cloth). Points are in world space with useWorldSpace, otherwise in
// the object's local space.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace eng {

class LineRenderer : public Component {
public:
    std::vector<Vector3> positions;
    float width = 0.1f;
    Color color = Color::white();
    bool useWorldSpace = true;
    bool enabled = true;
    // Texture and its scale along the line (a dashed line); none draws it plain.
    std::shared_ptr<Material> material;

    void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }
};

} // namespace eng
