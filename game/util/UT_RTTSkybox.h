#pragma once
// Six cameras looking left, right, front, back, up and down, each drawing one face of a sky
// into its render texture. UpdateCameraSetting gives them all the same square 90° view,
// clip planes and clearing (it runs when first active, and after a change of the fields).

#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "game/base/L_Behaviour.h"

#include <array>
#include <memory>

class UT_RTTSkybox : public L_Behaviour {
public:
    std::shared_ptr<eng::RenderTexture> m_Left, m_Right, m_Front, m_Back, m_Up, m_Down; // optional
    eng::CameraClearFlags m_ClearFlags = eng::CameraClearFlags::SolidColor;
    eng::Color m_Color = eng::Color::clear();
    float m_Near = 0.3f;
    float m_Far = 1000;
    // Left, Right, Front, Back, Up, Down: the children of those names when not set.
    std::array<eng::Ref<eng::Camera>, 6> m_Cameras;

    void UpdateCameraSetting();

    void Start() override { UpdateCameraSetting(); }
};
