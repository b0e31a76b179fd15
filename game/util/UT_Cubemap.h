#pragma once
// A live reflection: a camera renders its surroundings into a cube that the object's
// material reflects (texture "_Cube"). Refreshed every m_RenderTime seconds of real time,
// one face per refresh (the next face in turn) or all six at once; with the defaults the
// whole cube is renewed once a second.

#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "game/base/L_Behaviour.h"

#include <memory>

class UT_Cubemap : public L_Behaviour {
public:
    int m_MapSize = 128;
    bool m_Mipmap = false;
    eng::Ref<eng::Camera> m_Camera;
    std::shared_ptr<eng::Cubemap> m_Cubemap; // made at start when absent
    bool m_OneFramePerFrame = true;
    float m_RenderTime = 1.0f / 6.0f;
    float m_LastRenderTime = 0; // real time of the last render
    int m_NextFace = 0;         // the face the next one-face refresh draws, 0..5

    void Start() override;
    void Update() override;
};
