#pragma once
// The base of every dialog. A popup's object holds a body named "Pivot" and, optionally, a
// full-screen backdrop named "back"; a tween on each animates the opening (forward) and the
// closing (reverse). A popup is in one of three states:
//   hidden   object inactive, m_Show false
//   shown    object active, m_Show true (opening, or open)
//   closing  object active, m_Show false, closing animation playing
// Show leads from hidden or closing to shown, Hide from shown to closing, the end of the
// closing animation to hidden; HideImmediate goes to hidden at once. Without tweens a popup
// opens and closes in the same call.
//
// S() finds the popup of a class even before its object has ever been active, through the
// scene's registry (DS_ObjectManager). Callers reach popups through S(), call Show..., and
// set a callback after that call (every Show clears it).

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Panel.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/Tween.h"
#include "game/base/L_Behaviour.h"
#include "game/menus/DS_ObjectManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

template <class T> class DS_Popup : public L_Behaviour {
public:
    eng::Ref<eng::Tween> m_Tweener;     // on the child "Pivot"
    eng::Ref<eng::Tween> m_BackTweener; // on the child "back"
    bool m_Show = false;                // logical visibility: false as soon as Hide is called

    // The popup of class T in the current scene, or none.
    static T* S() {
        Slot& s = slot();
        if (T* t = s.instance.Get()) return t;
        DS_ObjectManager* registry = DS_ObjectManager::S();
        if (!registry) return nullptr;
        eng::Component* item = registry->GetItem(typeid(T));
        T* t = dynamic_cast<T*>(item);
        if (item && !t) {
            s.instance.Reset();
            eng::Log::Error("ERROR : " + FullName());
            return nullptr;
        }
        s.instance = t;
        return t;
    }

    // The creation handler: registers the popup, finds its tweens and hides it.
    void Awake() override {
        slot().instance = dynamic_cast<T*>(this);
        eng::GameObject* g = GO();
        TR()->SetLocalPosition({0, 0, 0});
        if (auto* panel = g->GetComponent<eng::Panel>()) panel->clipping = eng::Panel::Clipping::None;
        if (eng::GameObject* pivot = g->Find("Pivot")) m_Tweener = pivot->GetComponent<eng::Tween>();
        if (m_Tweener) m_Tweener->onFinished.Add([this] { OnFinished(); }, this, "OnFinished");
        if (eng::GameObject* back = g->Find("back")) {
            m_BackTweener = back->GetComponent<eng::Tween>();
            // One OnFinished per animation: the body's tween drives it when there is one.
            if (m_BackTweener && !m_Tweener)
                m_BackTweener->onFinished.Add([this] { OnFinished(); }, this, "OnFinished");
            // The backdrop covers any screen and catches every touch behind the popup.
            if (auto* tex = back->GetComponent<eng::TextureWidget>()) tex->SetDimensions(5000, 5000);
        }
        m_Show = false;
        g->SetActive(false);
    }

    virtual void Show() {
        if (m_Show) return;
        eng::Input::ResetInputAxes(); // the press that opened it is not seen again, nor its release
        GO()->SetActive(true);
        m_Show = true;
        if (m_Tweener) m_Tweener->PlayForward();
        if (m_BackTweener) m_BackTweener->PlayForward();
        if (!m_Tweener && !m_BackTweener) OnFinished();
    }

    virtual void Hide() {
        if (!m_Show) return;
        m_Show = false;
        if (m_Tweener) m_Tweener->PlayReverse();
        if (m_BackTweener) m_BackTweener->PlayReverse();
        if (!m_Tweener && !m_BackTweener) OnFinished();
    }

    void Toggle() {
        if (m_Show)
            Hide();
        else
            Show();
    }

    void HideImmediate() {
        m_Show = false;
        if (m_Tweener) m_Tweener->ResetToBeginning();
        if (m_BackTweener) m_BackTweener->ResetToBeginning();
        OnFinished();
    }

    // Whether the object is active (also while the closing animation plays).
    bool IsShow() const { return gameObject()->activeSelf(); }

    // The end of an animation, either way: a closed popup goes inactive.
    virtual void OnFinished() {
        if (!m_Show) GO()->SetActive(false);
    }

    void OnDestroy() override {
        Slot& s = slot();
        if (s.instance.Get() == static_cast<const void*>(this)) s.instance.Reset();
        L_Behaviour::OnDestroy();
    }

protected:
    DS_Popup() = default;

private:
    // The instance of T in the current world (each test's world starts without one).
    struct Slot {
        eng::Ref<T> instance;
        uint64_t world = UINT64_MAX;
    };
    static Slot& slot() {
        static thread_local Slot s;
        eng::World* w = eng::World::CurrentOrNull();
        uint64_t id = w ? w->id() : 0;
        if (s.world != id) {
            s.world = id;
            s.instance.Reset();
        }
        return s;
    }
    static std::string FullName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> d(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        return status == 0 && d ? std::string(d.get()) : std::string(typeid(T).name());
    }
};
