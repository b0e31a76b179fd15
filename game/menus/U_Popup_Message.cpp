#include "game/menus/U_Popup_Message.h"

#include "engine/ui/Localization.h"

void U_Popup_Message::Awake() {
    DS_Popup::Awake();
    if (eng::GameObject* t = GO()->Find("Pivot/bg/text")) m_Text = t->GetComponent<eng::Label>();
    if (eng::GameObject* t = GO()->Find("Pivot/bg/title")) m_Title = t->GetComponent<eng::Label>();
}

void U_Popup_Message::Show() {
    if (m_Show) return;
    DS_Popup::Show();
    Closed = nullptr;
    SetWidth(760);
}

void U_Popup_Message::Show(std::string_view Title, std::string_view Message) {
    Show(Title, Message, {});
}

void U_Popup_Message::Show(std::string_view Title, std::string_view Message, std::string_view AddMsg) {
    if (m_Show) return; // a second message is dropped
    Show();
    if (m_Title) m_Title->SetText(eng::Localization::Get(Title));
    if (m_Text) m_Text->SetText(eng::Localization::Get(Message) + std::string(AddMsg));
}

void U_Popup_Message::SetWidth(int Width) {
    if (m_Bg) m_Bg->SetWidth(Width);
    if (m_Collider) m_Collider->size.x = static_cast<float>(Width);
}

void U_Popup_Message::Hide() {
    // Only a box that was open reports its closing (a second tap on the close button while
    // it closes must not run the caller's follow-up twice).
    bool wasShown = m_Show;
    DS_Popup::Hide();
    if (wasShown && Closed) {
        dClosed closed = Closed; // the callback may show the next message, which clears Closed
        closed();
    }
}
