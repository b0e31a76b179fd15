#pragma once
// The top view: an orthographic camera straight down on the table. Each frame it scales the view
// to the screen's aspect ratio from the table's four scale steps (4:3, 16:9, 22:9 and wider), so
// the whole table fits any phone; its height over the table differs between practice (room for
// the practice statistics) and a network match (room for the player plates).

#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "game/base/L_Behaviour.h"

#include <vector>

class U_TopviewCamera : public L_Behaviour {
public:
    eng::Ref<eng::Camera> m_TopviewCamera; // (scene)
    float m_DefWidth = 1920, m_DefHeight = 1080;
    float m_TopviewScale = 1;      // the last scale computed
    std::vector<float> rateScales; // from the table's map settings; a short list repeats its last
    eng::Vector3 m_SingleGamePos{0, 9, -1.3f};
    eng::Vector3 m_NetworkGamePos{0, 9, -0.65f};
    float m_TopviewScale_WideScreen_Factor = 1;
    // World units of orthographic size per unit of scale: the tables' scale steps are relative
    // (1 shows the large table on a 16:9 screen at size m_SizeUnit).
    float m_SizeUnit = 1;

    // The scale of the view at aspect ratio `a` (width / height) from the four steps.
    static float ScaleAt(const std::vector<float>& Scales, float a);
    // The orthographic size at aspect `a` for `scale`, in m_SizeUnit.
    float SizeAt(float a, float scale) const;

    void UpdatePosition();
    void SetSetting(const std::vector<float>& Scales, float /*unused*/) { rateScales = Scales; }

    void Update() override;
};
