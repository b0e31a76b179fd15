#pragma once
// The top of a UI: the screen is laid out in a virtual resolution (manualWidth ×
// manualHeight UI units), scaled to whatever the phone's screen is. Fitting the height keeps
// the UI as tall as the screen whatever its width; fitting the width keeps it as wide; with
// both, the side that would overflow is the one fitted.
//
// The root scales itself so that its children's UI units fill the view of its UI camera, an
// orthographic camera of size 1 below it: activeHeight() units span the screen's height.

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace eng {

class UIRoot : public Behaviour {
public:
    int manualWidth = 1280;
    int manualHeight = 720;
    bool fitWidth = false;
    bool fitHeight = true;
    Ref<Camera> camera; // the UI camera; the first camera below the root when not set

    // Whether the screen's height is the fitted side.
    bool FitsHeight() const;
    // UI units across the screen's height.
    float activeHeight() const;
    // UI units per screen pixel.
    float pixelSizeAdjustment() const;

    Camera* uiCamera();
    // Applies the scale now (it is also applied every frame, for screen changes).
    void UpdateScale();

    void Awake() override;
    void Update() override;
};

} // namespace eng
