#pragma once
// The toast: a short line that slides in, stays 0.5 s after its animation and slides out.
// A toast while one is showing is dropped. Whoever asked may be told when it has gone: the
// target object is woken if inactive and its method (a message by name) called.

#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Tween.h"
#include "game/base/Singletons.h"

#include <string>
#include <string_view>

class U_Toast : public L_SingletonNULL<U_Toast> {
public:
    eng::Ref<eng::Label> m_Msg;
    eng::Ref<eng::Tween> m_Tweener; // its object is the toast
    eng::Ref<eng::GameObject> m_Target;
    std::string m_Method;
    bool m_Show = false;

    void Show(std::string_view Msg, bool Localize = true);
    void Show(std::string_view Msg, eng::GameObject* Obj, std::string_view Method);
    void Hide();
    void OnFinished();
    static bool IsShow();

    void Awake() override;

private:
    eng::GameObject* ToastObject() { return m_Tweener ? m_Tweener->gameObject() : nullptr; }
};
