#include "game/hud/U_Popup_Chat.h"

#include "engine/core/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIBoxCollider.h"
#include "engine/ui/UIEventSystem.h"
#include "game/hud/U_HUD.h"
#include "game/state/MatchLink.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"

#include <string>

void U_Popup_Chat::Awake() {
    DS_Popup<U_Popup_Chat>::Awake();
    // The container's placeholder item goes.
    if (m_Pivot)
        if (eng::GameObject* placeholder = m_Pivot->gameObject()->Find("Placeholder"))
            GO()->world().Destroy(placeholder);
}

int U_Popup_Chat::CountPhrases() {
    int n = 0;
    while (n < 100 && eng::Localization::Exists("CHAT_" + std::to_string(n)))
        ++n;
    return n;
}

void U_Popup_Chat::Show() {
    if (m_Show) {
        Hide();
        return;
    }
    DS_Popup<U_Popup_Chat>::Show();
    if (!m_Built && m_Pivot) {
        m_Built = true;
        int n = CountPhrases();
        for (int i = 0; i < n; ++i) {
            eng::GameObject* item =
                GO()->world().CreateObject("Item_" + std::to_string(i), m_Pivot->gameObject());
            item->transform()->SetLocalPosition({0, -60.0f * static_cast<float>(i), 0});
            item->transform()->SetLocalScale({1, 1, 1});
            auto* label = item->AddComponent<eng::Label>();
            label->depth = 40;
            label->SetText(eng::Localization::Get("CHAT_" + std::to_string(i)));
            item->AddComponent<eng::UIBoxCollider>()->size = {360, 56, 0};
            item->AddComponent<eng::Button>()->onClick.Add([this, i] { Clicked_Item(i); });
            m_Items.push_back(item);
        }
    }
    if (m_Cursor) m_Cursor->SetLocalPosition({0, 10000, 0});
    float x = -408;
    if (!T_BallPosition::IsBall8()) {
        U_HUD* hud = U_HUD::S();
        bool whiteShown = hud && hud->m_ButtonChat[0] && hud->m_ButtonChat[0]->gameObject()->activeSelf();
        x = whiteShown ? -408 : 408;
    }
    TR()->SetLocalPosition({x, 63, 0});
}

void U_Popup_Chat::Update() {
    if (!m_Show || !eng::Input::GetMouseButtonDown(0)) return;
    eng::GameObject* pressed = eng::UIEventSystem::pressedObject();
    for (auto& item : m_Items)
        if (item && pressed == item.Get()) {
            if (m_Cursor) m_Cursor->SetPosition(item->transform()->position());
            return;
        }
    if (pressed &&
        (pressed == GO() || pressed->transform()->IsChildOf(TR()) || pressed->CompareTag("Button_Chat")))
        return;
    Hide();
}

void U_Popup_Chat::Clicked_Item(int i) {
    ShowChatBalloon(i, false);
    Hide();
    MatchLink::Get().Send_Chat(i);
    if (U_HUD* hud = U_HUD::S()) hud->HideChatBalloon();
}

void U_Popup_Chat::ShowChatBalloon(int i, bool Network) {
    U_State* state = U_State::S();
    size_t idx = state && !state->m_MyWhiteBall ? 1 : 0;
    if (Network) idx = 1 - idx;
    auto& balloons =
        T_BallPosition::IsBall8() && m_ChatBalloon_Ball8[idx] ? m_ChatBalloon_Ball8 : m_ChatBalloon;
    if (balloons[idx]) balloons[idx]->Show(i);
}
