/*
 * Places an object by a round trip: the wanted point is worked out in screen pixels, the pixel
 * offset is added there, and the result is turned back into a world position. Start and Update
 * both go through Apply, while ContainerSize measures the container in the root's local units. The
 * UI root and its camera are looked up on each call, and without them nothing moves.
 */
#include "engine/ui/Anchor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRoot.h"

namespace eng {

namespace {
// Fractions count from the bottom left, y upwards. TopRight gives (1, 1); with a relativeOffset of
// (-0.1, 0) Apply uses (0.9, 1), which is x = 900 in a view 1000 pixels wide.
Vector2 SideFraction(Anchor::Side s) {
    switch (s) {
    case Anchor::Side::BottomLeft:
        return {0, 0};
    case Anchor::Side::Left:
        return {0, 0.5f};
    case Anchor::Side::TopLeft:
        return {0, 1};
    case Anchor::Side::Top:
        return {0.5f, 1};
    case Anchor::Side::TopRight:
        return {1, 1};
    case Anchor::Side::Right:
        return {1, 0.5f};
    case Anchor::Side::BottomRight:
        return {1, 0};
    case Anchor::Side::Bottom:
        return {0.5f, 0};
    case Anchor::Side::Center:
        return {0.5f, 0.5f};
    }
    return {0.5f, 0.5f};
}
} // namespace

Camera* Anchor::FindCamera() {
    UIRoot* root = gameObject()->GetComponentInParent<UIRoot>();
    return root ? root->uiCamera() : nullptr;
}

void Anchor::Update() {
    // Only a successful Apply sets m_Done, so a run-once anchor without a camera tries again on
    // the next Update.
    if (runOnlyOnce && m_Done) return;
    Apply();
}

Vector2 Anchor::ContainerSize() {
    UIRoot* root = gameObject()->GetComponentInParent<UIRoot>();
    Camera* cam = root ? root->uiCamera() : nullptr;
    if (!cam) return {};
    const Transform* r = root->transform();
    Vector3 bl, tr;
    if (Widget* w = container.Get()) {
        auto c = w->worldCorners();
        bl = c[0];
        tr = c[2];
    } else {
        float z = cam->WorldToScreenPoint(transform()->position()).z;
        bl = cam->ScreenToWorldPoint({0, 0, z});
        tr = cam->ScreenToWorldPoint({cam->pixelWidth(), cam->pixelHeight(), z});
    }
    bl = r->InverseTransformPoint(bl);
    tr = r->InverseTransformPoint(tr);
    return {tr.x - bl.x, tr.y - bl.y};
}

bool Anchor::Apply() {
    Camera* cam = FindCamera();
    if (!cam) return false;
    Transform* t = transform();
    Vector3 current = t->position();
    float z = cam->WorldToScreenPoint(current).z;
    Vector2 f = SideFraction(side) + relativeOffset;
    Vector3 screen;
    if (Widget* w = container.Get()) {
        auto c = w->worldCorners(); // bl, tl, tr, br
        // Steps along the widget's own edges, so a rotated container works too.
        Vector3 world = c[0] + (c[3] - c[0]) * f.x + (c[1] - c[0]) * f.y;
        screen = cam->WorldToScreenPoint(world);
    } else {
        screen = {cam->rect.x * static_cast<float>(cam->targetWidth()) + cam->pixelWidth() * f.x,
                  cam->rect.y * static_cast<float>(cam->targetHeight()) + cam->pixelHeight() * f.y, z};
    }
    screen.x += pixelOffset.x;
    screen.y += pixelOffset.y;
    screen.z = z;
    Vector3 world = cam->ScreenToWorldPoint(screen);
    t->SetPosition({world.x, world.y, current.z});
    m_Done = true;
    return true;
}

} // namespace eng
