#pragma once
// The spin control: a circle showing the cue ball, on which the player puts the point where the
// cue tip meets the ball. The marker's position in the circle (a unit disc once divided by the
// radius) is the spin point of the stroke: x side spin, y follow or draw. Dragging moves the
// marker (kept on the rim when pulled past it); the middle button steps through five presets.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/base/Singletons.h"

class U_UI_Aim : public L_SingletonNULL<U_UI_Aim> {
public:
    eng::Ref<eng::Transform> m_Point;    // the small spin marker
    eng::Ref<eng::Transform> m_PointBig; // the marker of the enlarged control
    eng::Ref<eng::GameObject> m_AimBig;  // the enlarged control, shown while dragging
    float m_Range = 75;                  // the control's diameter, UI units
    eng::Ref<eng::Transform> m_CueModel; // the cue seen from behind, following the marker
    float m_Rate = 0.1f;                 // cue-model offset per UI unit of marker offset

    // The spin point in the unit disc.
    eng::Vector2 GetAim() const;
    // Puts both markers at a local position (UI units from the centre).
    void SetAim(eng::Vector3 Pos);
    void ResetAim();
    int presetIndex() const { return m_PresetIdx; }

    void Update() override;

private:
    int m_PresetIdx = -1;
    bool m_Drag = false;
};
