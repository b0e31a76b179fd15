#include "game/util/UT_Cubemap.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

void UT_Cubemap::Start() {
    if (!m_Cubemap)
        m_Cubemap = eng::Cubemap::Make("Cubemap (Instance)", m_MapSize, eng::TextureFormat::ARGB32, m_Mipmap);
    if (auto* r = GO()->GetComponent<eng::MeshRenderer>(); r && r->material)
        r->material->SetTexture("_Cube", m_Cubemap);
    else
        eng::Log::Warning("UT_Cubemap on \"" + GO()->name() + "\": no material to reflect with");
}

void UT_Cubemap::Update() {
    eng::Camera* cam = m_Camera.Get();
    if (!cam || !m_Cubemap) return;
    float now = eng::Time::realtimeSinceStartup();
    if (now - m_LastRenderTime < m_RenderTime) return;
    m_LastRenderTime = now;
    if (!m_OneFramePerFrame) {
        cam->RenderToCubemap(m_Cubemap, 63);
        return;
    }
    // The faces in turn. A face picked by the frame count repeats some faces and skips others
    // whenever the frames between refreshes share a factor with 6 (at 48 frames/s a refresh
    // comes every 8 frames, which would draw only three faces).
    cam->RenderToCubemap(m_Cubemap, 1 << m_NextFace);
    m_NextFace = (m_NextFace + 1) % 6;
}
