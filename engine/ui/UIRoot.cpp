/*
 * Scales the root every frame so that activeHeight() units fill the view of an orthographic camera
 * of size 1. FitsHeight picks the fitted side, activeHeight turns it into units, and UpdateScale
 * applies the result.
 */
#include "engine/ui/UIRoot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace eng {

bool UIRoot::FitsHeight() const {
    if (fitHeight && !fitWidth) return true;
    if (fitWidth && !fitHeight) return false;
    if (!fitWidth && !fitHeight) return true;
    float screenAspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    float designAspect = static_cast<float>(manualWidth) / static_cast<float>(manualHeight);
    // A 2400 × 1080 screen (2.22) is wider than a 1280 × 720 design (1.78), so the height is
    // fitted.
    return screenAspect > designAspect;
}

float UIRoot::activeHeight() const {
    if (FitsHeight()) return static_cast<float>(manualHeight);
    // On a 1024 × 768 screen a fitted width of 1280 gives 1280 * 768 / 1024 = 960 units of height.
    return static_cast<float>(manualWidth) * static_cast<float>(Screen::height()) /
           static_cast<float>(Screen::width());
}

float UIRoot::pixelSizeAdjustment() const {
    return activeHeight() / static_cast<float>(Screen::height());
}

Camera* UIRoot::uiCamera() {
    if (!camera) camera = gameObject()->GetComponentInChildren<Camera>(true);
    return camera.Get();
}

void UIRoot::UpdateScale() {
    // A camera of size 1 shows 2 world units from bottom to top.
    float s = 2.0f / activeHeight();
    transform()->SetLocalScale({s, s, s});
    if (Camera* cam = uiCamera()) {
        cam->orthographic = true;
        cam->orthographicSize = 1;
    }
}

void UIRoot::Awake() {
    if (Camera* cam = uiCamera()) {
        cam->nearClipPlane = -10;
        cam->farClipPlane = 10;
        cam->clearFlags = CameraClearFlags::Depth;
    }
    UpdateScale();
}

void UIRoot::Update() {
    UpdateScale();
}

} // namespace eng
