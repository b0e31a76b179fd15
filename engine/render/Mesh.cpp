#include "engine/render/Mesh.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

void Mesh::Append(const Mesh& other, Vector3 offset) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    for (MeshVertex v : other.vertices) {
        v.position = v.position + offset;
        vertices.push_back(v);
    }
    for (uint32_t i : other.indices)
        indices.push_back(base + i);
    ++version;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    for (int j = 0; j <= stacks; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(stacks);
        const float phi = (v - 0.5f) * kPi; // latitude
        for (int i = 0; i <= slices; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(slices);
            const float theta = u * 2 * kPi;
            const Vector3 n{std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
            m->AddVertex(n * radius, n, {u, v});
        }
    }
    const uint32_t row = static_cast<uint32_t>(slices + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(stacks); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(slices); ++i) {
            const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            m->AddTriangle(a, c, b);
            m->AddTriangle(b, c, d);
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Box(Vector3 size, float uvScale) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const Vector3 h = size * 0.5f;
    struct Face {
        Vector3 n, u, v; // normal and the two in-plane axes (unit)
        float du, dv;    // half lengths along u and v
        float dn;        // half length along n
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, h.z, h.y, h.x},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, h.z, h.y, h.x},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, h.x, h.z, h.y},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, h.x, h.z, h.y},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, h.x, h.y, h.z}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, h.x, h.y, h.z},
    };
    for (const Face& f : faces) {
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        const float su = uvScale > 0 ? 2 * f.du * uvScale : 1, sv = uvScale > 0 ? 2 * f.dv * uvScale : 1;
        for (int k = 0; k < 4; ++k) {
            const float a = (k == 1 || k == 2) ? 1.0f : -1.0f, b = (k >= 2) ? 1.0f : -1.0f;
            const Vector3 p = f.n * f.dn + f.u * (a * f.du) + f.v * (b * f.dv);
            m->AddVertex(p, f.n, {(a + 1) * 0.5f * su, (b + 1) * 0.5f * sv});
        }
        m->AddTriangle(base, base + 1, base + 2);
        m->AddTriangle(base, base + 2, base + 3);
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float r0, float r1, float height, int slices, bool caps) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    const float slope = (r0 - r1) / height;
    for (int i = 0; i <= slices; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(slices);
        const float t = u * 2 * kPi;
        const float s = std::sin(t), c = std::cos(t);
        Vector3 n{s, slope, c};
        n = n.Normalized();
        m->AddVertex({s * r0, 0, c * r0}, n, {u, 0});
        m->AddVertex({s * r1, height, c * r1}, n, {u, 1});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(slices); ++i) {
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        m->AddTriangle(a, c, b);
        m->AddTriangle(b, c, d);
    }
    if (caps)
        for (int end = 0; end < 2; ++end) {
            const float y = end ? height : 0, r = end ? r1 : r0;
            const Vector3 n{0, end ? 1.0f : -1.0f, 0};
            const uint32_t centre = m->AddVertex({0, y, 0}, n, {0.5f, 0.5f});
            for (int i = 0; i <= slices; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(slices) * 2 * kPi;
                m->AddVertex({std::sin(t) * r, y, std::cos(t) * r}, n,
                             {0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t)});
            }
            for (uint32_t i = 0; i < static_cast<uint32_t>(slices); ++i)
                m->AddTriangle(centre, centre + 1 + i, centre + 2 + i);
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Disc(float radius, int slices) {
    auto m = std::make_shared<Mesh>();
    m->name = "Disc";
    const uint32_t centre = m->AddVertex({0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f});
    for (int i = 0; i <= slices; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(slices) * 2 * kPi;
        m->AddVertex({std::sin(t) * radius, 0, std::cos(t) * radius}, {0, 1, 0},
                     {0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t)});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(slices); ++i)
        m->AddTriangle(centre, centre + 1 + i, centre + 2 + i);
    return m;
}

std::shared_ptr<Mesh> Mesh::Ring(float inner, float outer, int slices) {
    auto m = std::make_shared<Mesh>();
    m->name = "Ring";
    for (int i = 0; i <= slices; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(slices);
        const float t = u * 2 * kPi;
        m->AddVertex({std::sin(t) * inner, 0, std::cos(t) * inner}, {0, 1, 0}, {u, 0});
        m->AddVertex({std::sin(t) * outer, 0, std::cos(t) * outer}, {0, 1, 0}, {u, 1});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(slices); ++i) {
        const uint32_t a = 2 * i;
        m->AddTriangle(a, a + 1, a + 2);
        m->AddTriangle(a + 1, a + 3, a + 2);
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Plane(Vector2 size, Vector2 uvRepeat) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    const float hx = size.x / 2, hz = size.y / 2;
    m->AddVertex({-hx, 0, -hz}, {0, 1, 0}, {0, 0});
    m->AddVertex({hx, 0, -hz}, {0, 1, 0}, {uvRepeat.x, 0});
    m->AddVertex({hx, 0, hz}, {0, 1, 0}, {uvRepeat.x, uvRepeat.y});
    m->AddVertex({-hx, 0, hz}, {0, 1, 0}, {0, uvRepeat.y});
    m->AddTriangle(0, 2, 1);
    m->AddTriangle(0, 3, 2);
    return m;
}

} // namespace eng
