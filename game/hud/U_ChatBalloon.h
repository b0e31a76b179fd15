#pragma once
// A speech balloon over a player plate: shows a chat phrase for 3 s (a new phrase starts the
// 3 s again).

#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Tween.h"
#include "game/base/L_Behaviour.h"

#include <vector>

class U_ChatBalloon : public L_Behaviour {
public:
    eng::Ref<eng::Label> m_Text;
    std::vector<eng::Ref<eng::Tween>> m_Tweener; // played on show
    eng::Ref<eng::GameObject> m_Balloon;         // the first child, hidden at creation

    // Phrase i ("CHAT_i"); nothing when the localization lacks it.
    void Show(int i);
    void Hide();
    bool IsShown() const { return m_Balloon && m_Balloon->activeSelf(); }

    void Awake() override;
};
