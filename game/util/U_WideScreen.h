#pragma once
// Fits the menus to screens wider than 16:9. wide = how much wider than the default aspect
// the screen is (0 at 16:9 and narrower, 0.125 at 2:1); the main menu's top bar moves by
// m_MaxY × wide UI units, objects tagged "PivotCenter" shrink in height by
// wide × m_Popup_ScaleY (their labels keep scale 1), and objects tagged "ScaledImage" shrink
// in width by the same factor. Runs every frame.

#include "engine/ui/Anchor.h"
#include "game/base/L_Behaviour.h"

#include <vector>

class U_WideScreen : public L_Behaviour {
public:
    std::vector<eng::Ref<eng::Anchor>> m_Mainmenu_TopmenuAnchors;
    float m_MaxY = 180;
    float m_Popup_ScaleY = 0.07f;
    float m_DefaultAspect = 1.7777778f; // 16:9
    float m_DebugTime = 0;              // real seconds the last step took

    // wide for the current screen.
    float Wide() const;
    void Apply();

    void Update() override { Apply(); }
};
