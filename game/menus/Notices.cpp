/*
 * Builds the notices as object trees under the UI root and returns pointers to their components.
 * Each popup takes the same path: PopupFrame::Make creates an inactive object with a body, the
 * content goes under that body, and the popup's class is added to the object and given its
 * references and button handlers. The toast is built without that frame. The registry comes last
 * and lists the popups but not the toast; waking them from that list is what later runs their
 * creation handlers, which by then find their children in place.
 */
#include "game/menus/Notices.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/Tweens.h"
#include "game/menus/PopupFrame.h"

namespace {

// A box background with its collider, under the body: "Pivot/bg".
eng::GameObject* Box(eng::GameObject* pivot, int width, int height) {
    // The name is part of a lookup: U_Popup_Message::Awake finds its labels under "Pivot/bg".
    eng::GameObject* bg = PopupFrame::Child(pivot, "bg");
    auto* tex = bg->AddComponent<eng::TextureWidget>();
    tex->texturePath = "ui/box";
    tex->SetDimensions(width, height);
    bg->AddComponent<eng::UIBoxCollider>()->size = {static_cast<float>(width), static_cast<float>(height), 0};
    return bg;
}

// Binds a button to a popup's method (the popup named as the handler's target).
template <class Popup, class Method>
void OnClick(eng::GameObject* button, Popup* popup, Method method, const char* name) {
    // Method is a template parameter of its own because &U_Popup_Exit::Hide, inherited, has the
    // type of a DS_Popup member and not of a U_Popup_Exit one. The popup is captured as a plain
    // pointer, so it must live as long as its button; here each button sits below its popup's
    // object.
    button->GetComponent<eng::Button>()->onClick.Add([popup, method] { (popup->*method)(); }, popup, name);
}

} // namespace

Notices Notices::Build(eng::GameObject* uiRoot) {
    eng::World& world = uiRoot->world();
    Notices n;
    using F = PopupFrame;

    // Wait indicator: over everything else, a spinner line.
    {
        // The highest panel depth of the frames built here; the reconnecting notice follows with
        // 95 and the message box with 90.
        F f = F::Make(uiRoot, "Popup_Wait", {.depth = 100});
        // The only label below this popup, so the search for a label in U_Popup_Wait::Awake finds
        // this one.
        F::AddLabel(f.pivot, "text", "WAIT");
        n.wait = f.popup->AddComponent<U_Popup_Wait>();
    }
    // Message box: title, text, a close button bound to Hide.
    {
        F f = F::Make(uiRoot, "Popup_Message", {.depth = 90});
        eng::GameObject* bg = Box(f.pivot, 760, 420);
        F::AddLabel(bg, "title", "NOTICE", {0, 160, 0}, 34);
        // The empty key leaves the label blank until Show(Title, Message) fills it. Like "title",
        // the name must match the path that U_Popup_Message::Awake looks up.
        F::AddLabel(bg, "text", "", {0, 30, 0});
        eng::GameObject* ok = F::AddButton(bg, "btn_close", "OK", {0, -150, 0}, {240, 80});
        n.message = f.popup->AddComponent<U_Popup_Message>();
        // SetWidth skips a reference that is not set, so picture and collider keep the same width
        // only when both are given here.
        n.message->m_Bg = bg->GetComponent<eng::TextureWidget>();
        n.message->m_Collider = bg->GetComponent<eng::UIBoxCollider>();
        OnClick(ok, n.message, &U_Popup_Message::Hide, "Hide");
    }
    // Confirmation: a question, OK and CANCEL.
    {
        F f = F::Make(uiRoot, "Popup_AreYouSure", {.depth = 80});
        eng::GameObject* bg = Box(f.pivot, 760, 380);
        eng::Label* msg = F::AddLabel(bg, "text", "", {0, 40, 0});
        eng::GameObject* ok = F::AddButton(bg, "btn_ok", "OK", {-150, -130, 0}, {240, 80});
        eng::GameObject* cancel = F::AddButton(bg, "btn_cancel", "CANCEL", {150, -130, 0}, {240, 80});
        n.areYouSure = f.popup->AddComponent<U_Popup_AreYouSure>();
        n.areYouSure->m_Bg = bg->GetComponent<eng::TextureWidget>();
        n.areYouSure->m_Msg = msg;
        OnClick(ok, n.areYouSure, &U_Popup_AreYouSure::OnClicked_OK, "OnClicked_OK");
        // CANCEL needs a handler of its own: Hide on this popup reports true, the same as OK.
        OnClick(cancel, n.areYouSure, &U_Popup_AreYouSure::OnClicked_CANCEL, "OnClicked_CANCEL");
    }
    // Toast: a line that slides down from the top edge.
    {
        eng::GameObject* holder = F::Child(uiRoot, "Toast");
        eng::GameObject* line = F::Child(holder, "toast", {0, 250, 0});
        // The line starts at 420 and comes to rest at 250, a slide of 170 units. The tween moves
        // the child, so the holder with the U_Toast component stays where it is.
        auto* slide = line->AddComponent<eng::TweenPosition>();
        slide->from = {0, 420, 0};
        slide->to = {0, 250, 0};
        slide->duration = 0.25f;
        slide->method = eng::Tween::Method::EaseOut;
        eng::Label* text = F::AddLabel(line, "text", "", {}, 30);
        n.toast = holder->AddComponent<U_Toast>();
        n.toast->m_Msg = text;
        n.toast->m_Tweener = slide;
    }
    // Reconnecting notice.
    {
        F f = F::Make(uiRoot, "Popup_Reconnecting", {.depth = 95});
        // The text here is a first value; each Step of the popup replaces it with the text that
        // includes the attempt count.
        F::AddLabel(Box(f.pivot, 600, 200), "text", "RECONNECTING");
        n.reconnecting = f.popup->AddComponent<U_Popup_Reconnecting>();
    }
    // Maintenance banner: no backdrop, the menu stays usable under it.
    {
        F f = F::Make(uiRoot, "Popup_ServerMaintenance", {.depth = 70, .backdrop = false});
        // Must be set before the popup's Awake runs, which stores this position in m_Pos. Show
        // puts the body back there in the scene GAME_BASE and at (0, 150, 0) in others.
        f.pivot->transform()->SetLocalPosition({0, 250, 0});
        eng::GameObject* bg = Box(f.pivot, 700, 120);
        // Box gives each background a collider; left enabled, this one would catch touches meant
        // for the menu behind the banner.
        bg->GetComponent<eng::UIBoxCollider>()->enabled = false;
        F::AddLabel(bg, "caption", "NETMSG_SERVER_MAINTENANCE", {0, 30, 0}, 24);
        n.maintenance = f.popup->AddComponent<U_Popup_ServerMaintenance>();
        n.maintenance->m_RemainingTime = F::AddLabel(bg, "remaining", "", {-150, -20, 0});
        n.maintenance->m_StartEnd = F::AddLabel(bg, "window", "", {150, -20, 0});
    }
    // New-version notice: closing it leads to the store.
    {
        F f = F::Make(uiRoot, "Popup_NewVersion", {.depth = 85});
        eng::GameObject* bg = Box(f.pivot, 760, 380);
        F::AddLabel(bg, "text", "NETMSG_OLDVERSION", {0, 40, 0});
        eng::GameObject* ok = F::AddButton(bg, "btn_ok", "OK", {0, -130, 0}, {240, 80});
        n.newVersion = f.popup->AddComponent<U_Popup_NewVersion>();
        // The button only closes the popup; U_Popup_NewVersion::Hide then asks for the store page.
        OnClick(ok, n.newVersion, &U_Popup_NewVersion::Hide, "Hide");
    }
    // Exit confirmation.
    {
        F f = F::Make(uiRoot, "Popup_Exit", {.depth = 75});
        eng::GameObject* bg = Box(f.pivot, 640, 320);
        F::AddLabel(bg, "text", "EXIT_CONFIRM", {0, 40, 0});
        eng::GameObject* quit = F::AddButton(bg, "btn_exit", "EXIT", {-130, -110, 0}, {220, 80});
        eng::GameObject* cancel = F::AddButton(bg, "btn_cancel", "CANCEL", {130, -110, 0}, {220, 80});
        n.exit = f.popup->AddComponent<U_Popup_Exit>();
        OnClick(quit, n.exit, &U_Popup_Exit::OnClicked_Exit, "OnClicked_Exit");
        OnClick(cancel, n.exit, &U_Popup_Exit::Hide, "Hide");
    }

    // The list is filled after the component is added, so the registry's Awake has to run later,
    // as it does when this is called inside World::Build. A popup missing from the list stays
    // inactive, and S() cannot find it through the registry.
    eng::GameObject* registry = world.CreateObject("ObjectManager", uiRoot);
    n.registry = registry->AddComponent<DS_ObjectManager>();
    n.registry->m_List = {n.wait,        n.message,    n.areYouSure, n.reconnecting,
                          n.maintenance, n.newVersion, n.exit};
    return n;
}
