#pragma once
// Which view the table is seen through: the top view (straight down; aiming by touch, ball in
// hand) or one of the real views (the aiming view behind the cue, the automatic view and the
// fixed viewpoints during a shot). The selector switches the matching camera on and keeps the
// cue heading across view changes.
//
// For now it holds the choice of view and the cameras; placing and smoothing the real camera,
// the per-view HUD objects and the hit-point marker come with the cameras themselves.

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"

#include <vector>

class U_CameraSelector : public L_SingletonNULL<U_CameraSelector> {
public:
    enum class VIEW : int {
        TOP = 0,
        REAL = 1,
        CAM_AUTO = 2,
        CAM_0 = 3,
        CAM_1,
        CAM_2,
        CAM_3,
        CAM_4,
        CAM_5,
        CAM_6,
        CAM_7
    };

    struct INFO {
        eng::Ref<eng::GameObject> m_Camera; // the camera's object
        void SetActive(bool active) const;
    };

    std::vector<INFO> m_Info; // entry 0 the top view, 1 the real view (scene)
    float m_AngleY = 0;       // the cue heading, kept across view changes
    VIEW m_View = VIEW::TOP;
    int m_oIdx = 0;                 // a copy of m_View
    eng::Ref<eng::Camera> m_Camera; // the active camera
    eng::Ref<eng::Transform>
        m_Dummy_Eye; // behind the opponent's cue: where the real view looks from on their turn

    // The view to use; ShowCue false is the moving view of a shot, true the aiming view.
    void Select(VIEW View, bool ShowCue);
    // The HUD's view button: a real view goes to the top view; the top view goes to the
    // aiming view, or to the automatic view while the balls move or the opening throw runs.
    void Toggle();
    void T_Real() { Select(VIEW::REAL, false); }
    eng::Camera* GetCurrentCamera() const;
    bool IsTopView() const { return m_View == VIEW::TOP; }

    void Start() override;

private:
    eng::Task IE_FirstView();
};
