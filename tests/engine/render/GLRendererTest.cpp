// The renderer against the cameras' own projection maths, on SDL's offscreen driver: a mesh
// is drawn where Camera::WorldToScreenPoint says it lies, through a perspective and an
// orthographic camera, in its material's colour, and lines and transparency and a lost context
// behave. Pixels are read back from the screen.

#include "engine/render/GLRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Rgb {
    int r, g, b;
};

class GLRendererTest : public testing::Test {
protected:
    void SetUp() override {
        if (!eng::SdlWindow::HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = eng::SdlWindow::Open({.width = 320, .height = 240, .hidden = true, .vsync = false}, error);
        ASSERT_TRUE(window) << error;
        ASSERT_TRUE(renderer.Init(error)) << error;
        window->PumpEvents(world);
        camObj = world.CreateObject("Camera");
        cam = camObj->AddComponent<eng::Camera>();
        cam->clearFlags = eng::CameraClearFlags::SolidColor;
        cam->backgroundColor = {0, 0, 0, 1};
    }
    eng::MeshRenderer* Ball(eng::Vector3 at, eng::Color colour, float radius = 0.5f) {
        eng::GameObject* g = world.CreateObject("ball");
        g->transform()->SetPosition(at);
        auto* r = g->AddComponent<eng::MeshRenderer>();
        r->mesh = eng::Mesh::Sphere(radius);
        r->material->shader = eng::ShaderKind::Unlit;
        r->material->color = colour;
        return r;
    }
    Rgb Pixel(eng::Vector3 world) {
        const eng::Vector3 s = cam->WorldToScreenPoint(world);
        const int w = window->drawableWidth(), h = window->drawableHeight();
        renderer.RenderWorld(this->world, w, h);
        const auto px = renderer.ReadPixels(w, h);
        const int x = static_cast<int>(s.x), y = h - 1 - static_cast<int>(s.y);
        const uint8_t* p =
            &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    eng::World world;
    std::unique_ptr<eng::SdlWindow> window;
    eng::GLRenderer renderer;
    eng::GameObject* camObj = nullptr;
    eng::Camera* cam = nullptr;
};

TEST_F(GLRendererTest, MeshesAreDrawnWhereTheCamerasMathsPutsThem) {
    // A perspective camera looking down at an angle, as the real view does.
    camObj->transform()->SetPosition({-6, 5, -3});
    camObj->transform()->LookAt({0, 0, 0});
    const eng::Vector3 red{1.5f, 0, 0.5f}, green{-1, 0, -0.5f};
    Ball(red, {1, 0, 0, 1});
    Ball(green, {0, 1, 0, 1});
    const Rgb a = Pixel(red), b = Pixel(green), off = Pixel({1.5f, 0, 3});
    EXPECT_GT(a.r, 200);
    EXPECT_LT(a.g, 40);
    EXPECT_GT(b.g, 200);
    EXPECT_LT(b.r, 40);
    EXPECT_LT(off.r + off.g + off.b, 30) << "nothing is drawn where nothing lies";

    // Straight down, orthographic, as the top view: screen right is +x, screen up +z.
    camObj->transform()->SetPosition({0, 10, 0});
    camObj->transform()->SetEulerAngles({90, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 3;
    const Rgb c = Pixel(red), d = Pixel(green);
    EXPECT_GT(c.r, 200);
    EXPECT_GT(d.g, 200);
}

TEST_F(GLRendererTest, NearerMeshesHideFartherOnesAndTransparentOnesBlend) {
    camObj->transform()->SetPosition({0, 10, 0});
    camObj->transform()->SetEulerAngles({90, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 3;
    // The nearer one first: the depth test, not the order, keeps it in front.
    Ball({0, 2, 0}, {1, 0, 0, 1}, 0.3f); // above the other, nearer the camera
    Ball({0, 0, 0}, {0, 0, 1, 1}, 1.0f);
    EXPECT_GT(Pixel({0, 0, 0}).r, 200);
    EXPECT_GT(Pixel({0.6f, 0, 0}).b, 200);
    // A flat transparent disc above it, as a ball's shadow or the ghost ball lies.
    eng::MeshRenderer* glass = Ball({0.6f, 3, 0}, {1, 1, 1, 0.5f}, 0.2f);
    glass->mesh = eng::Mesh::Disc(0.2f);
    glass->material->transparent = true;
    const Rgb mixed = Pixel({0.6f, 0, 0});
    EXPECT_GT(mixed.b, 200);
    EXPECT_GT(mixed.r, 90);
    EXPECT_LT(mixed.r, 170) << "half of white over blue";
}

TEST_F(GLRendererTest, LinesLieOnTheTableAndTheRendererComesBackAfterALostContext) {
    camObj->transform()->SetPosition({0, 10, 0});
    camObj->transform()->SetEulerAngles({90, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 3;
    auto* line = world.CreateObject("line")->AddComponent<eng::LineRenderer>();
    line->SetPositions({{-2, 0, 1}, {2, 0, 1}});
    line->width = 0.3f;
    line->color = {1, 1, 0, 1};
    EXPECT_GT(Pixel({0, 0, 1}).g, 200);
    EXPECT_LT(Pixel({0, 0, 0}).g, 30);

    renderer.ContextLost();
    EXPECT_FALSE(renderer.ready());
    std::string error;
    ASSERT_TRUE(renderer.Init(error)) << error;
    EXPECT_GT(Pixel({0, 0, 1}).g, 200) << "the meshes and textures are made again";
}

TEST_F(GLRendererTest, ACameraWithARenderTextureDrawsIntoItAndAMaterialShowsIt) {
    // A camera that sees a red ball draws into a texture; a white ball elsewhere wears it.
    eng::GameObject* rtObj = world.CreateObject("rtCamera");
    rtObj->transform()->SetPosition({0, 0, -5});
    rtObj->transform()->LookAt({0, 0, 0});
    auto* rtCam = rtObj->AddComponent<eng::Camera>();
    rtCam->clearFlags = eng::CameraClearFlags::SolidColor;
    rtCam->backgroundColor = {0, 0, 1, 1};
    rtCam->targetTexture = eng::RenderTexture::Make("mirror", 64, 64);
    Ball({0, 0, 0}, {1, 0, 0, 1}, 1);
    eng::MeshRenderer* screen = Ball({50, 0, 0}, {1, 1, 1, 1}, 1);
    screen->material->mainTexture = rtCam->targetTexture;
    camObj->transform()->SetPosition({50, 0, -5});
    camObj->transform()->LookAt({50, 0, 0});
    // The ball's front shows the middle of the picture: the red ball; its edge the blue behind.
    const Rgb middle = Pixel({50, 0, -1});
    EXPECT_TRUE(middle.r > 200 && middle.g < 40 && middle.b < 40)
        << middle.r << "," << middle.g << "," << middle.b;
    const Rgb edge = Pixel({50, 0.85f, -0.5f});
    EXPECT_TRUE(edge.b > 200 && edge.r < 40) << edge.r << "," << edge.g << "," << edge.b;
}

TEST_F(GLRendererTest, ACubeIsRenderedFaceByFaceAndReflectedByTheLitProgram) {
    // A probe at the origin with a coloured ball on four sides of it.
    eng::GameObject* probeObj = world.CreateObject("probe");
    auto* probe = probeObj->AddComponent<eng::Camera>();
    probe->enabled = false; // it draws only when asked
    probe->nearClipPlane = 0.05f;
    probe->farClipPlane = 50;
    probe->clearFlags = eng::CameraClearFlags::Skybox;
    Ball({3, 0, 0}, {1, 0, 0, 1});
    Ball({3, 1.5f, 0}, {1, 1, 0, 1}, 0.3f); // above the red one, seen from the probe
    Ball({0, 3, 0}, {0, 0, 1, 1});
    Ball({0, 0, 3}, {1, 0, 1, 1});
    // The main camera looks at a mirror ball far from the probe, straight along −z.
    camObj->transform()->SetPosition({20, 0, 5});
    camObj->transform()->LookAt({20, 0, 0});
    eng::MeshRenderer* mirror = Ball({20, 0, 0}, {0, 0, 0, 1});
    mirror->material->shader = eng::ShaderKind::Lit;
    mirror->material->glossiness = 0;
    mirror->material->reflectivity = 1;
    auto cube = eng::Cubemap::Make("probe", 32, eng::TextureFormat::ARGB32, false);
    mirror->material->SetTexture("_Cube", cube);
    const Rgb before = Pixel({20, 0, 0.5f});
    EXPECT_LT(before.r, 30) << "the room, dim straight ahead, until the cube is drawn";
    EXPECT_TRUE(renderer.ReadCubemapFace(cube, 0).empty());

    ASSERT_TRUE(probe->RenderToCubemap(cube, 63));
    const Rgb after = Pixel({20, 0, 0.5f});
    // Faces +x, −x, +y, −y, +z, −z; the centre of each and, on +x, the point a quarter up from
    // its first row (GL samples the faces with their first row at the bottom).
    const auto at = [&](int face, int col, int row) {
        const auto px = renderer.ReadCubemapFace(cube, face);
        EXPECT_EQ(px.size(), 32u * 32u * 4u) << face;
        if (px.size() != 32u * 32u * 4u) return Rgb{0, 0, 0};
        const uint8_t* p = &px[(static_cast<size_t>(row) * 32 + static_cast<size_t>(col)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const Rgb px = at(0, 16, 16), top = at(2, 16, 16), pz = at(4, 16, 16), nx = at(1, 16, 16);
    EXPECT_TRUE(px.r > 200 && px.g < 40 && px.b < 40) << "+x red";
    const Rgb above = at(0, 16, 8), below = at(0, 16, 24);
    EXPECT_TRUE(above.r > 200 && above.g > 200 && above.b < 40)
        << "the yellow ball a quarter up the +x face: " << above.r << "," << above.g << "," << above.b;
    EXPECT_FALSE(below.g > 200) << "and not mirrored";
    EXPECT_TRUE(top.b > 200 && top.r < 40) << "+y blue";
    EXPECT_TRUE(pz.r > 200 && pz.b > 200 && pz.g < 40) << "+z magenta";
    // Where no ball is, the room: dim, but drawn (a face never filled would read as black).
    EXPECT_LT(nx.r + nx.g + nx.b, 300);
    EXPECT_GT(nx.r + nx.g + nx.b, 20) << "−x shows the room";
    // The mirror ball now reflects the magenta of +z back at the camera.
    EXPECT_GT(after.r, 40);
    EXPECT_GT(after.b, 40);
    EXPECT_LT(after.g, 25);
    EXPECT_TRUE(probe->renderRequests().empty()) << "the request was carried out";
}

} // namespace
