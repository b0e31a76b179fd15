#pragma once
// The touch on the table as the aiming and ball-in-hand behaviours read it: the primary
// pointer (a phone's first finger, a desktop's left button) with its screen position, and the
// table point under it seen through a camera. All of it is read in the top view.

#include "engine/core/Input.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

namespace table_touch {

// A press began this frame.
inline bool Began() {
    if (eng::Input::touchCount() > 0) return eng::Input::GetTouch(0).phase == eng::TouchPhase::Began;
    return eng::Input::GetMouseButtonDown(0);
}
// The press is held (or began) this frame.
inline bool Held() {
    if (eng::Input::touchCount() > 0) {
        eng::TouchPhase p = eng::Input::GetTouch(0).phase;
        return p != eng::TouchPhase::Ended && p != eng::TouchPhase::Canceled;
    }
    return eng::Input::GetMouseButton(0);
}
// Screen position, pixels.
inline eng::Vector3 ScreenPoint() {
    if (eng::Input::touchCount() > 0) {
        eng::Vector2 p = eng::Input::GetTouch(0).position;
        return {p.x, p.y, 0};
    }
    return eng::Input::mousePosition();
}
// The world point under the touch at `depth` in front of the camera (the camera's plane at 0).
inline eng::Vector3 WorldPoint(const eng::Camera& camera, float depth = 0) {
    eng::Vector3 s = ScreenPoint();
    s.z = depth;
    return camera.ScreenToWorldPoint(s);
}

} // namespace table_touch
