#pragma once
// Which view the table is seen through: the top view (straight down; aiming by touch, ball in
// hand) or one of the real views (the aiming view behind the cue, the automatic view and the
// fixed viewpoints during a shot). The selector switches the matching camera and HUD groups on,
// places the real camera, turns the hit-point marker towards the camera, and keeps the cue
// heading across view changes (the control schemes write it).

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"

#include <vector>

class Standard_SmoothLookAt;
class U_TopviewCamera;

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
        eng::Ref<eng::GameObject> m_Camera;     // the camera's object
        eng::Ref<eng::GameObject> m_HUD;        // the network carom HUD
        eng::Ref<eng::GameObject> m_HUD_Single; // the practice HUD
        eng::Ref<eng::GameObject> m_HUD_Ball8;  // the network eight-ball HUD
        void SetActive(bool active) const;
    };

    std::vector<INFO> m_Info; // entry 0 the top view, 1 the real view (scene)
    eng::Ref<Standard_SmoothLookAt> m_HUD_Hitpoint_LookAt;
    eng::Ref<eng::Transform> m_Dummy_Eye; // the real view's eye behind the cue
    float m_AngleY = 0;                   // the cue heading, kept across view changes
    VIEW m_View = VIEW::TOP;
    int m_oIdx = 0;                                 // a copy of m_View
    eng::Ref<eng::Camera> m_Camera;                 // the active camera
    std::vector<eng::Ref<eng::Transform>> m_CamPos; // the viewpoints of the automatic views
    eng::Ref<eng::Transform> m_CenterPos;           // the U_CenterPos point
    eng::Ref<U_TopviewCamera> m_TopviewCamera;

    // The view to use; ShowCue false is the moving view of a shot, true the aiming view.
    void Select(VIEW View, bool ShowCue);
    // The HUD's view button: a real view goes to the top view; the top view goes to the
    // aiming view, or to the automatic view while the balls move or the opening throw runs.
    void Toggle();
    void T_Real() { Select(VIEW::REAL, false); }
    void T_Cam();
    eng::Camera* GetCurrentCamera() const;
    bool IsTopView() const { return m_View == VIEW::TOP; }
    // The automatic view's viewpoint: the one nearest to the point behind the real camera.
    eng::Transform* NearestViewpoint() const;

    void Start() override;

private:
    eng::Task IE_FirstView();
};
