#pragma once
// Keeps its object at a point of the screen (or of a container widget): a side or corner,
// moved by a relative offset (fractions of the container's size) and a pixel offset (screen
// pixels). Applied every frame, so the HUD keeps to the screen's edges whatever its shape.

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Widget.h"

namespace eng {

class Camera;

class Anchor : public Behaviour {
public:
    enum class Side { BottomLeft, Left, TopLeft, Top, TopRight, Right, BottomRight, Bottom, Center };

    Side side = Side::Center;
    Ref<Widget> container;  // none: the screen
    Vector2 relativeOffset; // fractions of the container's width and height
    Vector2 pixelOffset;    // screen pixels
    bool runOnlyOnce = false;

    // Places the object now; false when there is no UI camera to place it with.
    bool Apply();
    // The container's size in UI units (the root's local units): the screen's without a
    // container. Zero without a UI root and camera.
    Vector2 ContainerSize();

    void Start() override { Apply(); }
    void Update() override;

private:
    Camera* FindCamera();
    bool m_Done = false;
};

} // namespace eng
