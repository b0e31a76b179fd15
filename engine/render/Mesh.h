#pragma once
// A triangle mesh as the game describes it: positions, normals and texture coordinates per
// vertex, three indices per triangle, in the object's local units. The renderer uploads it the
// first time it draws it and again whenever `version` changes. The procedural shapes every
// table is made of are here too.

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

class Mesh {
public:
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    uint32_t version = 1; // bump after changing the data

    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    uint32_t AddVertex(Vector3 p, Vector3 n, Vector2 uv) {
        vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    // Appends another mesh moved by `offset`.
    void Append(const Mesh& other, Vector3 offset = {});

    // A UV sphere of `radius` round the origin; u runs once round the equator (x, z), v from
    // the south pole (0) to the north pole (1).
    static std::shared_ptr<Mesh> Sphere(float radius, int slices = 48, int stacks = 24);
    // A box of full edge lengths `size` round the origin; each face maps the whole texture,
    // repeated `uvScale` times per unit of its length when uvScale > 0.
    static std::shared_ptr<Mesh> Box(Vector3 size, float uvScale = 0);
    // An upright cylinder (along y) from y = 0 to y = height; radii at the bottom and the top
    // (a taper for a cue), with or without caps.
    static std::shared_ptr<Mesh> Cylinder(float bottomRadius, float topRadius, float height, int slices = 24,
                                          bool caps = true);
    // A flat disc in the x–z plane facing up, and a ring (inner radius to outer radius).
    static std::shared_ptr<Mesh> Disc(float radius, int slices = 32);
    static std::shared_ptr<Mesh> Ring(float innerRadius, float outerRadius, int slices = 48);
    // A flat rectangle in the x–z plane facing up, `size` (x, z) round the origin, the texture
    // repeated `uvRepeat` times over it.
    static std::shared_ptr<Mesh> Plane(Vector2 size, Vector2 uvRepeat = {1, 1});
};

} // namespace eng
