#pragma once
// A UI on a headless world for tests: a root (1280 × 720 virtual, fitting the height), its
// camera with the event system, and helpers to make widgets with colliders and to find the
// screen pixel of a UI point. Also used by the menu tests (included as
// "engine/ui/UiTestRig.h" from the tests folder).

#include "engine/core/Screen.h"
#include "engine/platform/Headless.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIBoxCollider.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widget.h"

namespace uitest {

struct UiRig {
    eng::World world;
    eng::Headless headless{world};
    eng::GameObject* root = nullptr;
    eng::UIRoot* uiRoot = nullptr;
    eng::Camera* camera = nullptr;
    eng::UIEventSystem* events = nullptr;

    explicit UiRig(int width = 1280, int height = 720) {
        headless.SetScreenSize(width, height);
        world.Build([&] {
            root = world.CreateObject("UI Root");
            uiRoot = root->AddComponent<eng::UIRoot>();
            eng::GameObject* cam = world.CreateObject("Camera", root);
            camera = cam->AddComponent<eng::Camera>();
            events = cam->AddComponent<eng::UIEventSystem>();
        });
    }

    // An object under `parent` (the root when none) at a UI position, with a box collider of
    // the given size and, optionally, a widget of some depth.
    template <class W = eng::Widget>
    W* Box(const char* name, eng::Vector2 at, eng::Vector2 size, int depth = 0,
           eng::GameObject* parent = nullptr) {
        eng::GameObject* g = world.CreateObject(name, parent ? parent : root);
        g->transform()->SetLocalPosition({at.x, at.y, 0});
        auto* box = g->AddComponent<eng::UIBoxCollider>();
        box->size = {size.x, size.y, 0};
        W* w = g->AddComponent<W>();
        w->depth = depth;
        w->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
        return w;
    }

    eng::Vector2 PixelOf(eng::Vector3 world) const {
        eng::Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    eng::Vector2 PixelOf(const eng::GameObject* g) const { return PixelOf(g->transform()->position()); }
    // A UI point (root units) in screen pixels.
    eng::Vector2 PixelOfUi(eng::Vector2 ui) const {
        return PixelOf(root->transform()->TransformPoint({ui.x, ui.y, 0}));
    }

    void Frame(float dt = 1.0f / 60) { headless.Frame(dt); }
    void Tap(eng::Vector2 pixels) { headless.Tap(pixels, 1.0f / 60); }
};

} // namespace uitest
