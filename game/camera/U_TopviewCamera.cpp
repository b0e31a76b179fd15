#include "game/camera/U_TopviewCamera.h"

#include "engine/core/Screen.h"
#include "game/state/U_State.h"

#include <algorithm>

float U_TopviewCamera::ScaleAt(const std::vector<float>& Scales, float a) {
    auto s = [&](size_t i) {
        if (Scales.empty()) return 1.0f;
        return Scales[std::min(i, Scales.size() - 1)];
    };
    if (a <= 4.0f / 3) return s(0);
    if (a <= 16.0f / 9) return s(0) + (s(1) - s(0)) * (a - 4.0f / 3) / 0.44444442f;
    if (a <= 22.0f / 9) return s(1) + (s(2) - s(1)) * (a - 16.0f / 9) / 0.6666666f;
    return s(2) + (s(3) - s(2)) * std::min((a - 22.0f / 9) / 0.33333325f, 1.0f);
}

float U_TopviewCamera::SizeAt(float a, float scale) const {
    return m_SizeUnit * (m_DefWidth / m_DefHeight) / a *
           (scale + m_TopviewScale_WideScreen_Factor * std::max(a / 1.7777778f - 1, 0.0f));
}

void U_TopviewCamera::UpdatePosition() {
    U_State* state = U_State::S();
    TR()->SetLocalPosition(state && state->m_NetworkGamePlaying ? m_NetworkGamePos : m_SingleGamePos);
}

void U_TopviewCamera::Update() {
    int h = eng::Screen::height();
    if (h <= 0) return;
    float a = static_cast<float>(eng::Screen::width()) / static_cast<float>(h);
    m_TopviewScale = ScaleAt(rateScales, a);
    if (m_TopviewCamera && m_TopviewCamera->orthographic) {
        float size = SizeAt(a, m_TopviewScale);
        if (m_TopviewCamera->orthographicSize != size) m_TopviewCamera->orthographicSize = size;
    }
}
