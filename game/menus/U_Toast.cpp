/*
 * Drives a toast through one tween, played forward to slide in and backward to slide out. Both
 * directions end in OnFinished, and m_Show tells it which one ended: true schedules Hide after 0.5
 * s, false switches the object off and tells the target.
 */
#include "game/menus/U_Toast.h"

#include "engine/ui/Localization.h"

void U_Toast::Awake() {
    L_SingletonNULL::Awake();
    if (m_Tweener) m_Tweener->onFinished.Add([this] { OnFinished(); }, this, "OnFinished");
    m_Show = false;
    if (eng::GameObject* toast = ToastObject()) toast->SetActive(false);
}

void U_Toast::Show(std::string_view Msg, bool Localize) {
    if (m_Show || Msg.empty()) return;
    // Forget the previous target, or the end of this toast would call it again.
    m_Target.Reset();
    m_Method.clear();
    m_Show = true;
    if (eng::GameObject* toast = ToastObject()) toast->SetActive(true);
    if (m_Msg) m_Msg->SetText(Localize ? eng::Localization::Get(Msg) : std::string(Msg));
    if (m_Tweener)
        m_Tweener->PlayForward();
    else
        OnFinished();
}

void U_Toast::Show(std::string_view Msg, eng::GameObject* Obj, std::string_view Method) {
    Show(Msg, true);
    // Also when that toast was dropped: the one on screen now tells this target.
    m_Target = Obj;
    m_Method = std::string(Method);
}

void U_Toast::OnFinished() {
    if (m_Show) {
        Invoke("Hide", 0.5f, [this] { Hide(); });
        return;
    }
    if (eng::GameObject* toast = ToastObject()) toast->SetActive(false);
    if (eng::GameObject* target = m_Target.Get()) {
        if (!target->activeSelf()) target->SetActive(true);
        if (!m_Method.empty()) target->SendMessage(m_Method);
    }
}

void U_Toast::Hide() {
    // Cleared before the slide-out starts, because OnFinished reads it to take the closing branch.
    m_Show = false;
    if (m_Tweener)
        m_Tweener->PlayReverse();
    else
        OnFinished();
}

bool U_Toast::IsShow() {
    U_Toast* t = S();
    return t && t->m_Show;
}
