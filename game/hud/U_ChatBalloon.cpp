#include "game/hud/U_ChatBalloon.h"

#include "engine/ui/Localization.h"
#include "game/state/Existing.h"
#include "game/util/DS_Sound.h"

#include <string>

void U_ChatBalloon::Awake() {
    if (!m_Balloon && TR()->childCount() > 0) m_Balloon = TR()->GetChild(0)->gameObject();
    if (m_Balloon) m_Balloon->SetActive(false);
}

void U_ChatBalloon::Show(int i) {
    std::string key = "CHAT_" + std::to_string(i);
    if (!eng::Localization::Exists(key)) return;
    if (m_Text) m_Text->SetText(eng::Localization::Get(key));
    if (m_Balloon) m_Balloon->SetActive(true);
    for (auto& t : m_Tweener)
        if (t) {
            t->ResetToBeginning();
            t->PlayForward();
        }
    if (DS_Sound* sound = Existing<DS_Sound>()) sound->PlaySFX("Balloon", 1.0f);
    CancelInvoke("Hide");
    Invoke("Hide", 3, [this] { Hide(); });
}

void U_ChatBalloon::Hide() {
    if (m_Balloon) m_Balloon->SetActive(false);
}
