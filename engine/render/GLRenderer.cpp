#include "engine/render/GLRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Column-major 4 × 4, as GL takes it.
struct Mat4 {
    std::array<float, 16> m{};
    static Mat4 Identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += at(i, k) * o.at(k, j);
                r.at(i, j) = s;
            }
        return r;
    }
};

// Rotation, scale and position of a transform as a model matrix.
Mat4 ModelMatrix(const Transform& t) {
    const Quaternion q = t.rotation();
    const Vector3 s = t.lossyScale(), p = t.position();
    const Vector3 ax = q * Vector3{1, 0, 0}, ay = q * Vector3{0, 1, 0}, az = q * Vector3{0, 0, 1};
    Mat4 r = Mat4::Identity();
    r.at(0, 0) = ax.x * s.x, r.at(1, 0) = ax.y * s.x, r.at(2, 0) = ax.z * s.x;
    r.at(0, 1) = ay.x * s.y, r.at(1, 1) = ay.y * s.y, r.at(2, 1) = ay.z * s.y;
    r.at(0, 2) = az.x * s.z, r.at(1, 2) = az.y * s.z, r.at(2, 2) = az.z * s.z;
    r.at(0, 3) = p.x, r.at(1, 3) = p.y, r.at(2, 3) = p.z;
    return r;
}

// World to clip space for an eye at `p` with the axes right `ax`, up `ay` and forward `az`.
Mat4 ViewProjection(Vector3 p, Vector3 ax, Vector3 ay, Vector3 az, bool orthographic, float size, float fov,
                    float aspect, float n, float f) {
    Mat4 view = Mat4::Identity();
    const Vector3 axes[3] = {ax, ay, az};
    for (int i = 0; i < 3; ++i) {
        view.at(i, 0) = axes[i].x, view.at(i, 1) = axes[i].y, view.at(i, 2) = axes[i].z;
        view.at(i, 3) = -Vector3::Dot(axes[i], p);
    }
    Mat4 proj;
    if (orthographic) {
        const float h = size, w = h * aspect;
        proj.at(0, 0) = 1 / w;
        proj.at(1, 1) = 1 / h;
        proj.at(2, 2) = 2 / (f - n);
        proj.at(2, 3) = -(f + n) / (f - n);
        proj.at(3, 3) = 1;
    } else {
        const float k = 1 / std::tan(fov * 0.5f * 3.14159265f / 180);
        proj.at(0, 0) = k / aspect;
        proj.at(1, 1) = k;
        proj.at(2, 2) = (f + n) / (f - n);
        proj.at(2, 3) = -2 * f * n / (f - n);
        proj.at(3, 2) = 1;
    }
    return proj * view;
}

// A camera looks along its +z (x right, y up), as Camera's own projection maths has it.
Mat4 ViewProjection(const Camera& cam) {
    const Quaternion q = cam.transform()->rotation();
    return ViewProjection(cam.transform()->position(), q * Vector3{1, 0, 0}, q * Vector3{0, 1, 0},
                          q * Vector3{0, 0, 1}, cam.orthographic, cam.orthographicSize, cam.fieldOfView,
                          cam.aspect(), cam.nearClipPlane, cam.farClipPlane);
}

// The axes (right, up, forward) of the six cube faces, in GL's face order +x, −x, +y, −y, +z,
// −z, such that a direction d lands at (d·right, d·up) / d·forward of the face: GL samples a
// cube face with its first row at the bottom, and a face drawn through a framebuffer has its
// first row at the bottom too.
constexpr std::array<std::array<Vector3, 3>, 6> kCubeAxes = {{
    {{{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}},
    {{{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}},
    {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
    {{{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},
    {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
    {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
}};

const char* kLitVS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec2 uUVScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uModel) * aNormal;
    vUV = vec2(aUV.x, 1.0 - aUV.y) * uUVScale;
    gl_Position = uViewProj * w;
}
)";

// A key light from above the head end, two long lamps over the table seen in reflections, a dim
// room; highlights by the material's glossiness, the "_Cube" reflection when there is one.
// The room round the table as a reflection sees it (a dim room, two long lamps over the
// table): the lit program's reflection when no cube has been rendered, and the background of
// a rendered cube.
const char* kRoom = R"(
vec3 room(vec3 r) {
    float up = clamp(r.y, 0.0, 1.0);
    vec3 c = mix(vec3(0.06, 0.055, 0.05), vec3(0.30, 0.28, 0.25), up);
    float lamp = smoothstep(0.86, 0.95, r.y) * smoothstep(0.45, 0.30, abs(r.z));
    return c + vec3(1.6) * lamp;
}
)";

const char* kLitFSHead = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
uniform sampler2D uTex;
uniform samplerCube uCube;
uniform int uHasCube;
uniform vec4 uColor;
uniform vec3 uEye;
uniform float uGloss;
uniform float uRefl;
out vec4 frag;
)";

const char* kLitFSBody = R"(void main() {
    vec4 base = texture(uTex, vUV) * uColor;
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEye - vWorld);
    vec3 l = normalize(vec3(-0.3, 1.0, 0.25));
    float diff = max(dot(n, l), 0.0);
    float fill = 0.5 + 0.5 * n.y;
    vec3 h = normalize(l + v);
    float shin = mix(8.0, 160.0, uGloss);
    float spec = pow(max(dot(n, h), 0.0), shin) * uGloss * 1.2;
    vec3 col = base.rgb * (0.30 * fill + 0.78 * diff) + vec3(spec);
    vec3 r = reflect(-v, n);
    vec3 env = uHasCube == 1 ? texture(uCube, r).rgb : room(r);
    float fres = uRefl * (0.25 + 0.75 * pow(1.0 - max(dot(n, v), 0.0), 4.0));
    col += env * fres;
    frag = vec4(col, base.a);
}
)";

// The background of a cube face: the room in the direction of each pixel.
const char* kSkyVS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
out vec2 vNdc;
void main() {
    vNdc = aPos.xy;
    gl_Position = vec4(aPos.xy, 1.0, 1.0);
}
)";
const char* kSkyFSHead = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
out vec4 frag;
)";
const char* kSkyFSBody = R"(
void main() {
    frag = vec4(room(normalize(uForward + vNdc.x * uRight + vNdc.y * uUp)), 1.0);
}
)";

const char* kUnlitFS = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 frag;
void main() {
    frag = texture(uTex, vUV) * uColor;
}
)";

const char* kOverlayVS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kOverlayFS = R"(#version 300 es
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 frag;
void main() {
    frag = texture(uTex, vUV) * vColor;
}
)";

unsigned Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLint U(unsigned program, const char* name) {
    return glGetUniformLocation(program, name);
}

} // namespace

GLRenderer::GLRenderer() = default;
GLRenderer::~GLRenderer() = default;

bool GLRenderer::Init(std::string& error) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    m_Software = renderer.find("llvmpipe") != std::string::npos ||
                 renderer.find("softpipe") != std::string::npos ||
                 renderer.find("SwiftShader") != std::string::npos;
    m_FramesInFlight = m_Software ? 1 : 2;
    const std::string litFS = std::string(kLitFSHead) + kRoom + kLitFSBody;
    const std::string skyFS = std::string(kSkyFSHead) + kRoom + kSkyFSBody;
    m_Lit = Link(kLitVS, litFS.c_str(), error);
    if (!m_Lit) return false;
    m_Sky = Link(kSkyVS, skyFS.c_str(), error);
    if (!m_Sky) return false;
    m_Unlit = Link(kLitVS, kUnlitFS, error);
    if (!m_Unlit) return false;
    m_Overlay = Link(kOverlayVS, kOverlayFS, error);
    if (!m_Overlay) return false;

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_White);
    glBindTexture(GL_TEXTURE_2D, m_White);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const uint8_t black[4] = {0, 0, 0, 255};
    glGenTextures(1, &m_BlackCube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, m_BlackCube);
    for (int f = 0; f < 6; ++f)
        glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA, 1, 1, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, black);

    glGenVertexArrays(1, &m_LineVao);
    glGenBuffers(1, &m_LineVbo);
    glBindVertexArray(m_LineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_LineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));

    glGenVertexArrays(1, &m_UIVao);
    glGenBuffers(1, &m_UIVbo);
    glBindVertexArray(m_UIVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_UIVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, r)));
    glBindVertexArray(0);
    m_Ready = true;
    return true;
}

std::string GLRenderer::Describe() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + ", " + (renderer ? renderer : "?");
}

void GLRenderer::ContextLost() {
    m_Fences.clear();
    m_Cubes.clear();
    m_Targets.clear();
    m_Sky = 0;
    m_Meshes.clear();
    m_Textures.clear();
    m_Lit = m_Unlit = m_Overlay = m_White = m_BlackCube = 0;
    m_LineVao = m_LineVbo = m_UIVao = m_UIVbo = 0;
    m_Ready = false;
}

void GLRenderer::Release() {
    if (!m_Ready) return;
    for (void* fence : m_Fences)
        glDeleteSync(static_cast<GLsync>(fence));
    m_Fences.clear();
    for (auto& [key, g] : m_Meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [key, g] : m_Textures)
        glDeleteTextures(1, &g.id);
    for (auto& [key, c] : m_Cubes) {
        glDeleteTextures(1, &c.id);
        glDeleteFramebuffers(1, &c.fbo);
        glDeleteRenderbuffers(1, &c.depth);
    }
    m_Cubes.clear();
    for (auto& [key, t] : m_Targets) {
        glDeleteTextures(1, &t.id);
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.depth);
    }
    m_Targets.clear();
    glDeleteTextures(1, &m_White);
    glDeleteTextures(1, &m_BlackCube);
    glDeleteVertexArrays(1, &m_LineVao);
    glDeleteBuffers(1, &m_LineVbo);
    glDeleteVertexArrays(1, &m_UIVao);
    glDeleteBuffers(1, &m_UIVbo);
    glDeleteProgram(m_Lit);
    glDeleteProgram(m_Unlit);
    glDeleteProgram(m_Overlay);
    ContextLost();
}

const GLRenderer::GpuMesh* GLRenderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->indices.empty()) return nullptr;
    GpuMesh& g = m_Meshes[mesh.get()];
    const bool stale = g.source.lock() != mesh;
    if (!stale && g.version == mesh->version) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.source = mesh;
    g.version = mesh->version;
    g.count = static_cast<int>(mesh->indices.size());
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
    return &g;
}

unsigned GLRenderer::Bind(const std::shared_ptr<Texture>& texture) {
    if (texture && texture->pixels.empty())
        if (auto it = m_Targets.find(texture.get());
            it != m_Targets.end() && it->second.drawn && it->second.source.lock() == texture) {
            glBindTexture(GL_TEXTURE_2D, it->second.id);
            return it->second.id;
        }
    if (!texture || texture->pixels.empty() || texture->width <= 0 || texture->height <= 0) {
        glBindTexture(GL_TEXTURE_2D, m_White);
        return m_White;
    }
    GpuTexture& g = m_Textures[texture.get()];
    const bool stale = g.source.lock() != texture;
    if (stale || g.version != texture->version) {
        const bool fresh = !g.id || stale || g.width != texture->width || g.height != texture->height;
        if (!g.id) glGenTextures(1, &g.id);
        g.source = texture;
        g.version = texture->version;
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A changed picture of the same size (a glyph page gaining glyphs) keeps its storage.
        if (fresh) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->width, texture->height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, texture->pixels.data());
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_RGBA,
                            GL_UNSIGNED_BYTE, texture->pixels.data());
        }
        g.width = texture->width;
        g.height = texture->height;
        const GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        const GLint mag = texture->filter ? GL_LINEAR : GL_NEAREST;
        GLint min = mag;
        if (texture->mipmap) {
            glGenerateMipmap(GL_TEXTURE_2D);
            min = texture->filter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        return g.id;
    }
    glBindTexture(GL_TEXTURE_2D, g.id);
    return g.id;
}

void GLRenderer::Collect() {
    // Every few seconds, the GPU copies of descriptions that are gone.
    if (++m_Frame % 300 != 0) return;
    for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = m_Meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_Textures.begin(); it != m_Textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = m_Textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_Targets.begin(); it != m_Targets.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteRenderbuffers(1, &it->second.depth);
            it = m_Targets.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_Cubes.begin(); it != m_Cubes.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteRenderbuffers(1, &it->second.depth);
            it = m_Cubes.erase(it);
        } else {
            ++it;
        }
    }
}

struct GLRenderer::CubeFace {
    Vector3 right, up, forward;
    GLbitfield clear = 0;
    bool sky = false;
};

std::vector<GLRenderer::RenderJob> GLRenderer::RenderCubes(World& world) {
    std::vector<RenderJob> plain;
    for (Camera* cam : world.FindObjectsOfType<Camera>()) {
        if (cam->renderRequests().empty()) continue;
        for (const Camera::RenderRequest& req : cam->TakeRenderRequests()) {
            auto cube = std::dynamic_pointer_cast<Cubemap>(req.target);
            if (!cube) {
                if (req.faceMask == 0) plain.emplace_back(cam, req.target ? req.target : cam->targetTexture);
                continue;
            }
            if (cube->width <= 0) continue;
            GpuCube& g = m_Cubes[cube.get()];
            if (g.source.lock() != cube || g.size != cube->width) {
                if (!g.id) {
                    glGenTextures(1, &g.id);
                    glGenFramebuffers(1, &g.fbo);
                    glGenRenderbuffers(1, &g.depth);
                }
                g.source = cube;
                g.size = cube->width;
                g.filled = 0;
                glBindTexture(GL_TEXTURE_CUBE_MAP, g.id);
                for (int f = 0; f < Cubemap::kFaces; ++f)
                    glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA, g.size,
                                 g.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
                                cube->mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, g.size, g.size);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
            for (int f = 0; f < Cubemap::kFaces; ++f) {
                if ((req.faceMask & (1 << f)) == 0) continue;
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                       static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), g.id, 0);
                if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                    Log::Warning("GLRenderer: cannot draw into the cube \"" + cube->name + "\"");
                    break;
                }
                const auto& axes = kCubeAxes[static_cast<size_t>(f)];
                CubeFace face{axes[0], axes[1], axes[2], 0, false};
                face.sky = cam->clearFlags == CameraClearFlags::Skybox;
                DrawCamera(world, *cam, g.size, g.size, &face);
                g.filled |= 1 << f;
            }
            if (cube->mipmap && g.filled == 63) {
                glBindTexture(GL_TEXTURE_CUBE_MAP, g.id);
                glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return plain;
}

GLRenderer::GpuTarget* GLRenderer::Target(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return nullptr;
    GpuTarget& g = m_Targets[texture.get()];
    if (g.source.lock() == texture && g.width == texture->width && g.height == texture->height) return &g;
    if (!g.id) {
        glGenTextures(1, &g.id);
        glGenFramebuffers(1, &g.fbo);
        glGenRenderbuffers(1, &g.depth);
    }
    g.source = texture;
    g.width = texture->width;
    g.height = texture->height;
    g.drawn = false;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, g.width, g.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = texture->filter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, g.width, g.height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Warning("GLRenderer: cannot draw into the render texture \"" + texture->name + "\"");
        return nullptr;
    }
    return &g;
}

void GLRenderer::RenderTargets(World& world, const std::vector<RenderJob>& asked) {
    std::vector<std::pair<Camera*, std::shared_ptr<RenderTexture>>> jobs;
    for (Camera* cam : world.FindObjectsOfType<Camera>())
        if (cam->enabled && cam->targetTexture) jobs.emplace_back(cam, cam->targetTexture);
    // A Render() call: once into the camera's texture, enabled or not (an enabled camera draws
    // into its own texture anyway).
    for (const auto& [cam, target] : asked)
        if (auto rt = std::dynamic_pointer_cast<RenderTexture>(target);
            rt && !(cam->enabled && rt == cam->targetTexture))
            jobs.emplace_back(cam, rt);
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const auto& a, const auto& b) { return a.first->depth < b.first->depth; });
    for (auto& [cam, rt] : jobs) {
        GpuTarget* g = Target(rt);
        if (!g) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
        DrawCamera(world, *cam, g->width, g->height);
        g->drawn = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> GLRenderer::ReadCubemapFace(const std::shared_ptr<Cubemap>& cube, int face) {
    const auto it = cube ? m_Cubes.find(cube.get()) : m_Cubes.end();
    if (it == m_Cubes.end() || face < 0 || face >= Cubemap::kFaces || !(it->second.filled & (1 << face)))
        return {};
    const GpuCube& g = it->second;
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                           static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), g.id, 0);
    std::vector<uint8_t> px(static_cast<size_t>(g.size) * static_cast<size_t>(g.size) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g.size, g.size, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return px;
}

void GLRenderer::RenderWorld(World& world, int width, int height,
                             const std::function<bool(const Camera&)>& skip) {
    m_Stats = {};
    if (!m_Ready) return;
    Collect();
    RenderTargets(world, RenderCubes(world));
    std::vector<Camera*> cameras;
    for (Camera* c : world.FindObjectsOfType<Camera>())
        if (c->enabled && !c->targetTexture && (!skip || !skip(*c))) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.05f, 0.05f, 0.06f, 1);
    glClearDepthf(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* c : cameras)
        DrawCamera(world, *c, width, height);
}

void GLRenderer::DrawCamera(World& world, Camera& camera, int width, int height, const CubeFace* face) {
    // A cube face fills its target; a camera's view takes its viewport rectangle.
    const Rect rect = face ? Rect{0, 0, 1, 1} : camera.rect;
    const int vx = static_cast<int>(rect.x * static_cast<float>(width));
    const int vy = static_cast<int>(rect.y * static_cast<float>(height));
    const int vw = static_cast<int>(rect.width * static_cast<float>(width));
    const int vh = static_cast<int>(rect.height * static_cast<float>(height));
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    GLbitfield clear = 0;
    if (camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox) {
        const Color bg = camera.clearFlags == CameraClearFlags::Skybox ? Color{0.05f, 0.05f, 0.06f, 1}
                                                                       : camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (camera.clearFlags != CameraClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);
    glDisable(GL_SCISSOR_TEST);

    const Vector3 eye = camera.transform()->position();
    const Mat4 vp = face ? ViewProjection(eye, face->right, face->up, face->forward, false, 1, 90, 1,
                                          camera.nearClipPlane, camera.farClipPlane)
                         : ViewProjection(camera);
    if (face && face->sky) {
        // The room behind everything, in the direction of each pixel of the face.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(m_Sky);
        glUniform3f(U(m_Sky, "uRight"), face->right.x, face->right.y, face->right.z);
        glUniform3f(U(m_Sky, "uUp"), face->up.x, face->up.y, face->up.z);
        glUniform3f(U(m_Sky, "uForward"), face->forward.x, face->forward.y, face->forward.z);
        const MeshVertex tri[3] = {{{-1, -1, 0}, {}, {}}, {{3, -1, 0}, {}, {}}, {{-1, 3, 0}, {}, {}}};
        glBindVertexArray(m_LineVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_LineVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        ++m_Stats.drawCalls;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);

    struct Item {
        MeshRenderer* r;
        float distance;
    };
    std::vector<Item> opaque, transparent;
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
        if (!r->enabled || !r->mesh || !r->material) continue;
        if ((camera.cullingMask & (1 << r->gameObject()->layer())) == 0) continue;
        const float d = (r->transform()->position() - eye).SqrMagnitude();
        (r->material->transparent ? transparent : opaque).push_back({r, d});
    }
    std::stable_sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) {
        if (a.r->material->renderQueue != b.r->material->renderQueue)
            return a.r->material->renderQueue < b.r->material->renderQueue;
        return a.distance > b.distance;
    });

    unsigned program = 0;
    const auto use = [&](const Material& m) {
        const unsigned want = m.shader == ShaderKind::Lit ? m_Lit : m_Unlit;
        if (want != program) {
            program = want;
            glUseProgram(program);
            glUniformMatrix4fv(U(program, "uViewProj"), 1, GL_FALSE, vp.m.data());
            glUniform1i(U(program, "uTex"), 0);
            if (program == m_Lit) {
                glUniform3f(U(program, "uEye"), eye.x, eye.y, eye.z);
                glUniform1i(U(program, "uCube"), 1);
            }
        }
        glUniform4f(U(program, "uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform2f(U(program, "uUVScale"), m.mainTextureScale.x, m.mainTextureScale.y);
        if (program == m_Lit) {
            glUniform1f(U(program, "uGloss"), m.glossiness);
            glUniform1f(U(program, "uRefl"), m.reflectivity);
            // The material's "_Cube" once all its faces are drawn; none while a cube face is
            // drawn (it may be that very cube).
            unsigned cube = 0;
            if (const std::shared_ptr<Texture> t = m.GetTexture("_Cube"))
                if (auto it = m_Cubes.find(t.get()); it != m_Cubes.end() && it->second.filled == 63 && !face)
                    cube = it->second.id;
            glUniform1i(U(program, "uHasCube"), cube ? 1 : 0);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? cube : m_BlackCube);
            glActiveTexture(GL_TEXTURE0);
        }
        Bind(m.mainTexture);
    };
    const auto draw = [&](MeshRenderer* r) {
        const GpuMesh* g = Upload(r->mesh);
        if (!g) return;
        use(*r->material);
        const Mat4 model = ModelMatrix(*r->transform());
        glUniformMatrix4fv(U(program, "uModel"), 1, GL_FALSE, model.m.data());
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
        ++m_Stats.drawCalls;
        m_Stats.triangles += g->count / 3;
    };

    glDisable(GL_BLEND);
    for (const Item& i : opaque)
        draw(i.r);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& i : transparent)
        draw(i.r);

    // Lines: flat strips on the cloth, in world space.
    std::vector<MeshVertex> strip;
    for (LineRenderer* line : world.FindObjectsOfType<LineRenderer>()) {
        if (!line->enabled || line->positions.size() < 2) continue;
        if ((camera.cullingMask & (1 << line->gameObject()->layer())) == 0) continue;
        strip.clear();
        float along = 0;
        for (size_t i = 0; i + 1 < line->positions.size(); ++i) {
            Vector3 a = line->positions[i], b = line->positions[i + 1];
            if (!line->useWorldSpace)
                a = line->transform()->TransformPoint(a), b = line->transform()->TransformPoint(b);
            Vector3 d = b - a;
            d.y = 0;
            const float len = d.Magnitude();
            if (len < 1e-6f) continue;
            const Vector3 side = Vector3{-d.z, 0, d.x} * (line->width * 0.5f / len);
            const float u0 = along, u1 = along + len;
            along = u1;
            const MeshVertex q[6] = {{a - side, {0, 1, 0}, {u0, 1}}, {a + side, {0, 1, 0}, {u0, 0}},
                                     {b + side, {0, 1, 0}, {u1, 0}}, {a - side, {0, 1, 0}, {u0, 1}},
                                     {b + side, {0, 1, 0}, {u1, 0}}, {b - side, {0, 1, 0}, {u1, 1}}};
            strip.insert(strip.end(), q, q + 6);
        }
        if (strip.empty()) continue;
        Material m;
        if (line->material) m = *line->material;
        m.shader = ShaderKind::Unlit;
        m.color = {m.color.r * line->color.r, m.color.g * line->color.g, m.color.b * line->color.b,
                   m.color.a * line->color.a};
        use(m);
        const Mat4 model = Mat4::Identity();
        glUniformMatrix4fv(U(program, "uModel"), 1, GL_FALSE, model.m.data());
        glBindVertexArray(m_LineVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_LineVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(strip.size() * sizeof(MeshVertex)),
                     strip.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(strip.size()));
        ++m_Stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GLRenderer::BeginOverlay(int width, int height) {
    m_OverlayW = width;
    m_OverlayH = height;
    if (!m_Ready) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_Overlay);
    glUniform2f(U(m_Overlay, "uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(U(m_Overlay, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_UIVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_UIVbo);
}

void GLRenderer::DrawOverlay(const std::shared_ptr<Texture>& texture, const UIVertex* vertices, size_t count,
                             ScissorRect scissor) {
    if (!m_Ready || count == 0) return;
    if (scissor.width > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scissor.x, m_OverlayH - scissor.y - scissor.height, scissor.width,
                  std::max(0, scissor.height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    Bind(texture);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(UIVertex)), vertices,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    ++m_Stats.drawCalls;
    m_Stats.triangles += static_cast<int>(count / 3);
}

void GLRenderer::EndOverlay() {
    if (!m_Ready) return;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GLRenderer::EndFrame() {
    if (!m_Ready) return;
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) m_Fences.push_back(fence);
    while (m_Fences.size() > static_cast<size_t>(m_FramesInFlight)) {
        auto oldest = static_cast<GLsync>(m_Fences.front());
        // A second at most: a renderer that has stopped drawing must not hang the game.
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(oldest);
        m_Fences.erase(m_Fences.begin());
    }
}

void GLRenderer::Finish() const {
    glFinish();
}

std::vector<uint8_t> GLRenderer::ReadPixels(int width, int height) const {
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    std::vector<uint8_t> out(rows.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * stride],
                    &rows[static_cast<size_t>(height - 1 - y) * stride], stride);
    return out;
}

} // namespace eng
