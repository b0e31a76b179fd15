#pragma once
// A camera: how it projects (perspective or orthographic), where on the screen or into which
// render target it draws, how it clears. The projection maths lives here so that the UI,
// the aiming and the tests can turn screen points into world points without a GPU; drawing
// is the renderer's, which reads the cameras and the render requests made through them.
//
// Camera space: the camera looks along its transform's +z, x to the right, y up. Screen
// points are pixels of the camera's target (the screen, or its render texture), origin at the
// bottom left, z the distance in front of the camera.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture.h"

#include <memory>
#include <utility>
#include <vector>

namespace eng {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    bool orthographic = false;
    float orthographicSize = 1; // half the view's height, world units
    float fieldOfView = 60;     // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1}; // viewport, fractions of the target
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    float depth = 0;      // drawing order among cameras
    int cullingMask = -1; // layers it draws
    bool enabled = true;
    std::shared_ptr<RenderTexture> targetTexture;

    // Size of the target in pixels (the screen's, or the render texture's).
    int targetWidth() const;
    int targetHeight() const;
    float pixelWidth() const { return rect.width * static_cast<float>(targetWidth()); }
    float pixelHeight() const { return rect.height * static_cast<float>(targetHeight()); }
    float aspect() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // `screen.z` is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;

    // What has been asked of this camera to draw outside the normal frame: one request per
    // Render or RenderToCubemap call, in order, for the renderer to carry out.
    struct RenderRequest {
        int frame;
        std::shared_ptr<Texture> target; // none: targetTexture (or the screen)
        int faceMask;                    // cubemap faces, bit i = face i; 0 for a plain render
    };
    void Render();
    // Renders the faces in `faceMask` of the cube from the camera's position.
    bool RenderToCubemap(const std::shared_ptr<Cubemap>& cube, int faceMask = 63);
    const std::vector<RenderRequest>& renderRequests() const { return m_Requests; }
    std::vector<RenderRequest> TakeRenderRequests() { return std::exchange(m_Requests, {}); }

private:
    std::vector<RenderRequest> m_Requests;
};

} // namespace eng
