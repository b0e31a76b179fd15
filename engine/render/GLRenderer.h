#pragma once
// The OpenGL ES 3.0 renderer (the subset WebGL2 has too): draws what the scene describes —
// every enabled camera's view of the mesh renderers and line renderers on its layers — and,
// over it, the 2D triangles the UI painter hands it. GPU copies of meshes and textures are
// made on first use and kept while their descriptions live; after a lost context they are
// made again. Needs a current GL context for every call but the constructor.

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles the programs; false with `error` when the context cannot run them.
    bool Init(std::string& error);
    // The context went away with every GPU object in it: forget them (nothing is deleted).
    void ContextLost();
    // Deletes the GPU objects (while the context is still current).
    void Release();
    bool ready() const { return m_Ready; }
    // "OpenGL ES 3.2 Mesa …, llvmpipe" and the like.
    std::string Describe() const;

    // Draws the world's cameras, lowest depth first, into the screen of width × height
    // pixels. `skip` leaves out cameras drawn by someone else (the UI camera). First it
    // carries out the cameras' RenderToCubemap requests (a camera need not be enabled for
    // them): each face asked for is drawn from the camera's position, 90° wide, with its
    // culling mask and near and far planes, over the room's background. Then every enabled
    // camera with a render texture (and any camera asked to Render into one) draws into it; a
    // material showing that texture then shows what the camera saw.
    void RenderWorld(World& world, int width, int height,
                     const std::function<bool(const Camera&)>& skip = {});

    // 2D triangles in screen pixels (origin at the top left), each three vertices.
    struct UIVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct ScissorRect {
        int x, y, width, height; // pixels, origin at the top left; width 0: no scissor
    };
    void BeginOverlay(int width, int height);
    void DrawOverlay(const std::shared_ptr<Texture>& texture, const UIVertex* vertices, size_t count,
                     ScissorRect scissor);
    void EndOverlay();

    // Ends a frame: marks where its commands end and, once more than `framesInFlight()` frames
    // are queued, waits until the oldest has been drawn. Without it a renderer that draws slower
    // than the game asks (a software renderer's threads, a loop without vsync) queues frame
    // after frame and holds the memory of every one. Two frames on a GPU; one on a software
    // renderer, whose queued frame is held in the process's own memory (about 9 MB a frame
    // at 1280 x 720 on Mesa's llvmpipe).
    void EndFrame();
    int framesInFlight() const { return m_FramesInFlight; }
    // Mesa's llvmpipe or softpipe, SwiftShader: drawing on the CPU (known after Init).
    bool software() const { return m_Software; }
    // Waits until the GPU (or the software renderer) has drawn everything asked so far.
    void Finish() const;
    // The screen's pixels, RGBA, rows from the top.
    std::vector<uint8_t> ReadPixels(int width, int height) const;
    // A rendered cube face's pixels, RGBA, size × size, first row at the bottom (as GL samples
    // it); empty when the cube has not been rendered into.
    std::vector<uint8_t> ReadCubemapFace(const std::shared_ptr<Cubemap>& cube, int face);

    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
    };
    const Stats& stats() const { return m_Stats; }

private:
    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        uint32_t version = 0;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture> source;
        uint32_t version = 0;
        unsigned id = 0;
        int width = 0, height = 0;
    };
    // A cube rendered into: its texture, a framebuffer and a depth buffer of its size.
    struct GpuCube {
        std::weak_ptr<Texture> source;
        unsigned id = 0, fbo = 0, depth = 0;
        int size = 0;
        int filled = 0; // faces drawn, bit i = face i
    };
    struct CubeFace; // the view of one face (GLRenderer.cpp)
    // A render texture's GPU side: its colour texture, a framebuffer and a depth buffer.
    struct GpuTarget {
        std::weak_ptr<Texture> source;
        unsigned id = 0, fbo = 0, depth = 0;
        int width = 0, height = 0;
        bool drawn = false;
    };
    GpuTarget* Target(const std::shared_ptr<RenderTexture>& texture);
    // A camera's Render() into a texture, from its requests.
    using RenderJob = std::pair<Camera*, std::shared_ptr<Texture>>;
    void RenderTargets(World& world, const std::vector<RenderJob>& asked);
    const GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    unsigned Bind(const std::shared_ptr<Texture>& texture);
    // Carries out the cube requests; returns the plain ones.
    std::vector<std::pair<Camera*, std::shared_ptr<Texture>>> RenderCubes(World& world);
    // Into the bound framebuffer: the camera's view of width × height pixels, or with `face`
    // one face of a cube from the camera's position.
    void DrawCamera(World& world, Camera& camera, int width, int height, const CubeFace* face = nullptr);
    void Collect();

    bool m_Ready = false;
    unsigned m_Lit = 0, m_Unlit = 0, m_Overlay = 0, m_Sky = 0;
    unsigned m_White = 0, m_BlackCube = 0;
    unsigned m_LineVao = 0, m_LineVbo = 0, m_UIVao = 0, m_UIVbo = 0;
    int m_OverlayW = 0, m_OverlayH = 0;
    std::unordered_map<const Mesh*, GpuMesh> m_Meshes;
    std::unordered_map<const Texture*, GpuTexture> m_Textures;
    std::unordered_map<const Texture*, GpuCube> m_Cubes;
    std::unordered_map<const Texture*, GpuTarget> m_Targets;
    int m_Frame = 0;
    std::vector<void*> m_Fences; // GLsync of the frames in flight, oldest first
    int m_FramesInFlight = 2;
    bool m_Software = false;
    Stats m_Stats;
};

} // namespace eng
