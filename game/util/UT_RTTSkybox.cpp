/*
 * Finds the six face cameras if needed and brings their settings in line with the fields; calling
 * it again is cheap when nothing has changed.
 */
#include "game/util/UT_RTTSkybox.h"

#include "engine/core/GameObject.h"

void UT_RTTSkybox::UpdateCameraSetting() {
    static const char* const kNames[6] = {"Left", "Right", "Front", "Back", "Up", "Down"};
    // The first slot stands for all six: once it is set no child is looked up, so cameras assigned
    // by hand should fill the whole array.
    if (!m_Cameras[0])
        for (int i = 0; i < 6; ++i)
            if (eng::GameObject* child = GO()->Find(kNames[i]))
                m_Cameras[static_cast<size_t>(i)] = child->GetComponent<eng::Camera>();

    // Same order as kNames and m_Cameras, since one index pairs camera and texture.
    const std::shared_ptr<eng::RenderTexture>* targets[6] = {&m_Left, &m_Right, &m_Front,
                                                             &m_Back, &m_Up,    &m_Down};
    const eng::Rect whole{0, 0, 1, 1};
    for (size_t i = 0; i < 6; ++i) {
        eng::Camera* cam = m_Cameras[i].Get();
        if (!cam) continue;
        // Only the values that differ are written.
        if (!(cam->rect == whole)) cam->rect = whole;
        if (cam->nearClipPlane != m_Near) cam->nearClipPlane = m_Near;
        if (cam->farClipPlane != m_Far) cam->farClipPlane = m_Far;
        eng::Color d = cam->backgroundColor - m_Color;
        // Squared distance, so colour differences up to about 0.003 are ignored.
        if (d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a > 1e-5f) cam->backgroundColor = m_Color;
        if (cam->clearFlags != m_ClearFlags) cam->clearFlags = m_ClearFlags;
        if (cam->fieldOfView != 90) cam->fieldOfView = 90;
        // A face without a texture leaves its camera's target as it is.
        if (*targets[i] && cam->targetTexture != *targets[i]) cam->targetTexture = *targets[i];
    }
}
