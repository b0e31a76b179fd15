#pragma once
// What the three ball-in-hand behaviours share: the camera a touch is seen through, the ray
// cast straight down from the touch, and whether the top view is selected.

#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

#include <vector>

namespace eng {
class Camera;
class GameObject;
} // namespace eng

namespace ball_in_hand {

// The camera of the selected view (the top view's while a ball is placed), or none.
eng::Camera* TouchCamera();
bool TopView();
// The touch's world point on the camera's plane, and whether there is a camera to see it.
bool TouchPoint(eng::Vector3& point);
// The ball a hit belongs to: the ball itself, or the ball whose handle ("Controller") was hit.
eng::GameObject* BallOf(const eng::RaycastHit& hit);
// Every collider below the touch within 1000 units, nearest first.
void RayDown(eng::Vector3 from, unsigned mask, std::vector<eng::RaycastHit>& hits);
// The balls' collision radius back to `radius` after a drag, unless a stroke has set them
// moving meanwhile: it plays with the radius it set and puts the full one back when the balls
// stop; changing it under them would play another stroke than the other device replays.
void RestoreRadius(float radius);

} // namespace ball_in_hand
