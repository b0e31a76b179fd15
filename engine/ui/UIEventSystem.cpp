/*
 * Turns the first touch, or the mouse when there is none, into hover, press, drag and click.
 * Process does this once per frame: it reads the input, raycasts for the hovered object, then
 * handles the press or movement, the release and the wheel, in that order. The static queries find
 * the current world's system and run Process first, so their answers do not depend on whether
 * Update has already run. A press lasts from m_Pressing being set to its release, and m_Dragging
 * rules out a click.
 */
#include "engine/ui/UIEventSystem.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIBoxCollider.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widget.h"

#include <climits>

namespace eng {

UIEventSystem* UIEventSystem::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->FindObjectOfType<UIEventSystem>() : nullptr;
}

GameObject* UIEventSystem::hoveredObject() {
    UIEventSystem* s = Current();
    if (!s) return nullptr;
    s->Process();
    return s->m_Hovered.Get();
}
GameObject* UIEventSystem::pressedObject() {
    UIEventSystem* s = Current();
    if (!s) return nullptr;
    s->Process();
    return s->m_Pressing ? s->m_Pressed.Get() : nullptr;
}
GameObject* UIEventSystem::selectedObject() {
    UIEventSystem* s = Current();
    if (!s) return nullptr;
    s->Process();
    return s->m_Selected.Get();
}
void UIEventSystem::SetSelectedObject(GameObject* obj) {
    if (UIEventSystem* s = Current()) s->m_Selected = obj;
}
int UIEventSystem::pressedButton() {
    UIEventSystem* s = Current();
    if (!s) return 0;
    s->Process();
    return s->m_Button;
}

Camera* UIEventSystem::camera() {
    return gameObject()->GetComponent<Camera>();
}

// Tests each enabled box in its own object's local units, so moved, turned and scaled objects need
// no special case. With a root above the camera, boxes outside that root are ignored.
GameObject* UIEventSystem::Raycast(Vector2 pixels) {
    Camera* cam = camera();
    if (!cam) return nullptr;
    UIRoot* root = gameObject()->GetComponentInParent<UIRoot>();
    Vector3 world = cam->ScreenToWorldPoint({pixels.x, pixels.y, 0});
    GameObject* best = nullptr;
    int bestPanel = INT_MIN, bestDepth = INT_MIN;
    for (UIBoxCollider* box : gameObject()->world().FindObjectsOfType<UIBoxCollider>()) {
        if (!box->enabled) continue;
        GameObject* obj = box->gameObject();
        if (root && !obj->transform()->IsChildOf(root->transform())) continue;
        if (!box->ContainsLocal(obj->transform()->InverseTransformPoint(world))) continue;
        int panelDepth = 0;
        bool clipped = false, havePanel = false;
        // The nearest panel above the object gives the panel depth, but every panel up the chain
        // must show the point, so an outer panel can clip what an inner one shows.
        for (GameObject* g = obj; g; g = g->parent())
            if (const Panel* p = g->GetComponent<Panel>()) {
                if (!havePanel) panelDepth = p->depth;
                havePanel = true;
                if (!p->IsVisible(world)) clipped = true;
            }
        if (clipped) continue;
        // The widget on the object, else the deepest widget below it, decides the depth.
        int depth = INT_MIN;
        if (const Widget* w = obj->GetComponent<Widget>())
            depth = w->depth;
        else
            for (const Widget* child : obj->GetComponentsInChildren<Widget>())
                depth = std::max(depth, child->depth);
        if (depth == INT_MIN) depth = 0;
        // Panel depth outranks widget depth: panel 2 with widget 1 beats panel 1 with widget 50.
        // On a full tie the box found later wins, because of the >=.
        if (panelDepth > bestPanel || (panelDepth == bestPanel && depth >= bestDepth)) {
            best = obj;
            bestPanel = panelDepth;
            bestDepth = depth;
        }
    }
    return best;
}

void UIEventSystem::Process() {
    int frame = Time::frameCount();
    if (frame == m_Frame) return;
    // Marked before the work, so a click handler that asks for the hovered or pressed object
    // returns here at once instead of processing the same input again.
    m_Frame = frame;

    InputState& in = Input::State();
    Vector2 pos;
    bool down = false, up = false;
    int button = 0;
    if (in.touchCount() > 0) {
        const Touch& t = in.GetTouch(0);
        pos = t.position;
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    } else {
        Vector3 m = in.mousePosition();
        pos = {m.x, m.y};
        // The lowest button wins when several go down in the same frame.
        for (int b = 0; b < 3 && !down; ++b)
            if (in.GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + b))) {
                down = true;
                button = b;
            }
        if (m_Pressing || down) {
            KeyCode held =
                static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + (down ? button : m_Button));
            // The second test ends a press whose key-up was not seen: the button is simply no
            // longer held. It is skipped in the frame of the press itself.
            up = in.GetKeyUp(held) || (!down && !in.GetKey(held));
        }
    }

    m_Hovered = Raycast(pos);
    // The release is tested separately below, so a press and release within one frame still make a
    // click.
    if (down) {
        m_Pressed = m_Hovered;
        // A press over nothing clears the selection.
        m_Selected = m_Hovered;
        m_Pressing = true;
        m_Dragging = false;
        m_Button = button;
        m_PressPos = m_LastPos = pos;
        // A slider jumps to the pressed point at once, without waiting for a drag.
        if (GameObject* p = m_Pressed.Get(); p && button == 0)
            if (Slider* s = p->GetComponent<Slider>(); s && s->isActiveAndEnabled() && camera())
                s->SetValueFromScreen(pos, *camera());
    } else if (m_Pressing && (pos.x != m_LastPos.x || pos.y != m_LastPos.y)) {
        // Measured from the press point, and kept until the next press, so moving back does not
        // make it a click again. With a threshold of 10, a move of exactly 10 pixels is not yet a
        // drag.
        if (!m_Dragging && Vector2::Distance(pos, m_PressPos) > dragThreshold) m_Dragging = true;
        // Passes on only the step since the last position, so the distance covered below the
        // threshold is not added when the drag begins.
        if (m_Dragging) DragPressed(m_LastPos, pos);
        m_LastPos = pos;
    }
    if (up && m_Pressing) {
        GameObject* pressed = m_Pressed.Get();
        if (pressed && m_Button == 0 && !m_Dragging && m_Hovered.Get() == pressed) Click(pressed);
        // Cleared after the click, so handlers can still read the pressed object and button.
        m_Pressing = false;
        m_Pressed.Reset();
    }

    Vector2 wheel = in.mouseScrollDelta();
    if (wheel.y != 0)
        if (GameObject* h = m_Hovered.Get())
            if (ScrollView* sv = h->GetComponentInParent<ScrollView>()) sv->Scroll(wheel.y);
}

void UIEventSystem::DragPressed(Vector2 from, Vector2 to) {
    GameObject* p = m_Pressed.Get();
    Camera* cam = camera();
    if (!p || !cam) return;
    // An active slider takes the drag, even inside a scroll view.
    if (Slider* s = p->GetComponent<Slider>(); s && s->isActiveAndEnabled()) {
        s->SetValueFromScreen(to, *cam);
        return;
    }
    if (ScrollView* sv = p->GetComponentInParent<ScrollView>()) {
        const Transform* parent = sv->transform()->parent();
        Vector3 a = cam->ScreenToWorldPoint({from.x, from.y, 0});
        Vector3 b = cam->ScreenToWorldPoint({to.x, to.y, 0});
        // Both points go into the units of the scroll view's parent, so the difference is a
        // movement in the space its local position uses, whatever the root's scale.
        if (parent) {
            a = parent->InverseTransformPoint(a);
            b = parent->InverseTransformPoint(b);
        }
        sv->Drag(b - a);
    }
}

void UIEventSystem::Click(GameObject* obj) {
    // Handlers can do away with the object, so this reference is tested again before each button
    // and before the message.
    Ref<GameObject> keep = obj;
    for (Toggle* t : obj->GetComponents<Toggle>())
        if (t->isActiveAndEnabled()) t->OnTap();
    for (Button* b : obj->GetComponents<Button>())
        if (keep && b->isActiveAndEnabled()) b->Click();
    if (keep && keep->activeInHierarchy()) keep->SendMessage("OnClick");
}

} // namespace eng
