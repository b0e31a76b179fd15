/*
 * Asks a question and passes the answer to Closed. Both buttons and a plain Hide end in Close,
 * which reports at most once per showing.
 */
#include "game/menus/U_Popup_AreYouSure.h"

#include "engine/ui/Localization.h"

void U_Popup_AreYouSure::Show() {
    if (m_Show) return;
    DS_Popup::Show();
    Closed = nullptr;
    SetWidth(760);
}

void U_Popup_AreYouSure::Show(std::string_view Message, int Width) {
    if (m_Show) return;
    // Clears Closed and resets the width to 760, so the text and Width are applied after it.
    Show();
    if (m_Msg) m_Msg->SetText(eng::Localization::Get(Message));
    SetWidth(Width);
}

void U_Popup_AreYouSure::SetWidth(int Width) {
    if (m_Bg) m_Bg->SetWidth(Width);
}

void U_Popup_AreYouSure::Close(bool OK) {
    bool wasShown = m_Show; // an answer counts once
    DS_Popup::Hide();
    if (wasShown && Closed) {
        // Called through a copy, since the callback may show this popup again, which clears
        // Closed.
        dClosed closed = Closed;
        closed(OK);
    }
}

void U_Popup_AreYouSure::OnClicked_OK() {
    Close(true);
}
void U_Popup_AreYouSure::OnClicked_CANCEL() {
    Close(false);
}
void U_Popup_AreYouSure::Hide() {
    Close(true);
}
