#pragma once
// The chat popup: the fixed phrases ("CHAT_0", "CHAT_1", ... while the localization has them, at
// most 100), one item each; a click shows the phrase in the local player's balloon, sends it to
// the opponent and hides the chat buttons for 3 s. A press anywhere else closes it.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/hud/U_ChatBalloon.h"
#include "game/menus/DS_Popup.h"

#include <array>
#include <vector>

class U_Popup_Chat : public DS_Popup<U_Popup_Chat> {
public:
    eng::Ref<eng::GameObject> m_Template;                       // the phrase item
    eng::Ref<eng::Transform> m_Pivot;                           // the items' container
    eng::Ref<eng::Transform> m_Cursor;                          // the selection marker
    std::array<eng::Ref<U_ChatBalloon>, 2> m_ChatBalloon;       // over the white plate, the yellow one
    std::array<eng::Ref<U_ChatBalloon>, 2> m_ChatBalloon_Ball8; // the same over the eight-ball plates
    std::vector<eng::Ref<eng::GameObject>> m_Items;

    // Shows it, or hides it when shown.
    void Show() override;
    void Clicked_Item(int i);
    // Phrase i in a balloon: the local player's, or the opponent's when Network (over the
    // eight-ball plates on that table).
    void ShowChatBalloon(int i, bool Network);
    // How many phrases the localization has.
    static int CountPhrases();

    void Awake() override;
    void Update() override;

private:
    bool m_Built = false;
};
