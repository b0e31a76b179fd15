#pragma once
// Touches and pointer presses against the UI: the system sits on the UI camera's object and,
// once per frame, finds the UI object under the pointer (the box collider that a touch
// there would hit: the highest panel depth, then the highest widget depth, then the one made
// last), follows a press to its release and turns a press and release on the same object,
// without a drag between, into a click (toggles flip, buttons run their handlers, and the
// object gets the message "OnClick"). Dragging moves the scroll view or slider pressed.
//
// The queries work from any per-frame step: the first query of a frame (or the system's own
// Update) processes the frame's input.
//   hoveredObject   the object under the touch or the pointer now (none over nothing)
//   pressedObject   the object the current press began on, until its release
//   selectedObject  the object the last press began on (kept after the release)

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"

namespace eng {

class Camera;

class UIEventSystem : public Behaviour {
public:
    float dragThreshold = 10; // pixels a press may move and still click

    static UIEventSystem* Current();
    static GameObject* hoveredObject();
    static GameObject* pressedObject();
    static GameObject* selectedObject();
    static void SetSelectedObject(GameObject* obj);
    // The pointer button of the current press (0 primary, 1 secondary, 2 middle; touches 0).
    static int pressedButton();

    // The UI object a touch at `pixels` would hit, or none.
    GameObject* Raycast(Vector2 pixels);
    Camera* camera();

    void Update() override { Process(); }

private:
    void Process();
    void Click(GameObject* obj);
    void DragPressed(Vector2 from, Vector2 to);

    int m_Frame = -1;
    Ref<GameObject> m_Hovered, m_Pressed, m_Selected;
    bool m_Pressing = false;
    bool m_Dragging = false;
    int m_Button = 0;
    Vector2 m_PressPos, m_LastPos;
};

} // namespace eng
