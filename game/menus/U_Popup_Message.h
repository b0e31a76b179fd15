#pragma once
// The message box: a title and a text, both looked up as localization keys (text that is no
// key shows as it is). A second message while one is showing is dropped. It closes through
// Hide, bound to its close button; Closed, set by the caller after Show, runs then.

#include "engine/ui/Label.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/UIBoxCollider.h"
#include "game/menus/DS_Popup.h"

#include <functional>
#include <string_view>

class U_Popup_Message : public DS_Popup<U_Popup_Message> {
public:
    using dClosed = std::function<void()>;

    eng::Ref<eng::Label> m_Text;             // "Pivot/bg/text"
    eng::Ref<eng::Label> m_Title;            // "Pivot/bg/title"
    eng::Ref<eng::TextureWidget> m_Bg;       // the box background
    eng::Ref<eng::UIBoxCollider> m_Collider; // the box's collider
    dClosed Closed;

    void Show() override;
    void Show(std::string_view Title, std::string_view Message);
    void Show(std::string_view Title, std::string_view Message, std::string_view AddMsg);
    void SetWidth(int Width);
    void Hide() override;

    void Awake() override;
};
