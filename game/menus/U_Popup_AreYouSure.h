#pragma once
// The yes/no confirmation: OK reports true, CANCEL false; a plain Hide (bound to a control of
// the popup, or called by another part) reports true.

#include "engine/ui/Label.h"
#include "engine/ui/TextureWidget.h"
#include "game/menus/DS_Popup.h"

#include <functional>
#include <string_view>

class U_Popup_AreYouSure : public DS_Popup<U_Popup_AreYouSure> {
public:
    using dClosed = std::function<void(bool OK)>;

    eng::Ref<eng::TextureWidget> m_Bg;
    eng::Ref<eng::Label> m_Msg;
    dClosed Closed;

    void Show() override;
    void Show(std::string_view Message, int Width);
    void SetWidth(int Width);
    void OnClicked_OK();
    void OnClicked_CANCEL();
    void Hide() override;

private:
    void Close(bool OK);
};
