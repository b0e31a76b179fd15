/*
 * Converts points between world, viewport and screen space, and queues render requests. Screen
 * conversions go through the viewport ones, which hold the projection maths, and both directions
 * share the same half-height formula so that they invert each other. Drawing is left to whoever
 * takes the queued requests.
 */
#include "engine/render/Camera.h"

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <cmath>

namespace eng {

int Camera::targetWidth() const {
    return targetTexture ? targetTexture->width : Screen::width();
}
int Camera::targetHeight() const {
    return targetTexture ? targetTexture->height : Screen::height();
}

float Camera::aspect() const {
    float h = pixelHeight();
    // A target without height gets a square aspect instead of a division by zero.
    return h > 0 ? pixelWidth() / h : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform* t = transform();
    Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
    // Half the view's height at the point's depth. In perspective it grows with z: a 60 degree
    // field of view at z = 10 gives 10 * tan(30°), about 5.77. Behind the camera it turns
    // negative, which mirrors x and y, so callers must check the sign of the returned z.
    float halfH =
        orthographic
            ? orthographicSize
            : local.z * static_cast<float>(std::tan(fieldOfView * 0.5 * 3.14159265358979323846 / 180.0));
    float halfW = halfH * aspect();
    // At zero depth in perspective there is nothing to divide by, so the view's centre is
    // returned.
    if (halfH == 0) return {0.5f, 0.5f, local.z};
    return {0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Transform* t = transform();
    float z = viewport.z;
    float halfH = orthographic
                      ? orthographicSize
                      : z * static_cast<float>(std::tan(fieldOfView * 0.5 * 3.14159265358979323846 / 180.0));
    float halfW = halfH * aspect();
    Vector3 local{(viewport.x - 0.5f) * 2 * halfW, (viewport.y - 0.5f) * 2 * halfH, z};
    return t->position() + t->rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    float tw = static_cast<float>(targetWidth()), th = static_cast<float>(targetHeight());
    return {rect.x * tw + v.x * pixelWidth(), rect.y * th + v.y * pixelHeight(), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float tw = static_cast<float>(targetWidth()), th = static_cast<float>(targetHeight());
    float pw = pixelWidth(), ph = pixelHeight();
    // Undoes the rect's offset and scale: with rect.x and rect.width 0.5 on an 800 pixel target, x
    // = 600 gives (600 - 400) / 400 = 0.5. An empty viewport maps to its centre.
    Vector3 v{pw > 0 ? (screen.x - rect.x * tw) / pw : 0.5f, ph > 0 ? (screen.y - rect.y * th) / ph : 0.5f,
              screen.z};
    return ViewportToWorldPoint(v);
}

void Camera::Render() {
    // The target is captured now, so changing targetTexture later does not redirect this request.
    m_Requests.push_back({Time::frameCount(), targetTexture, 0});
}

bool Camera::RenderToCubemap(const std::shared_ptr<Cubemap>& cube, int faceMask) {
    // Bits above the six faces are dropped. An empty mask is refused because 0 marks a plain
    // render in the queue.
    if (!cube || (faceMask & 63) == 0) return false;
    m_Requests.push_back({Time::frameCount(), cube, faceMask & 63});
    return true;
}

} // namespace eng
