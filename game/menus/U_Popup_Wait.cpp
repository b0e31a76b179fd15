/*
 * Covers the screen during a wait, either shown with its text or as a bare blocker. Show gives the
 * first; SetWait on an inactive popup gives the second, with m_Blocking true and m_Show false. In
 * both, a coroutine calls Hide when the time is up.
 */
#include "game/menus/U_Popup_Wait.h"

#include "engine/core/Time.h"
#include "engine/ui/Localization.h"

void U_Popup_Wait::Awake() {
    m_TextMsg = GO()->GetComponentInChildren<eng::Label>(true);
    DS_Popup::Awake();
}

void U_Popup_Wait::Show() {
    // A blocker has its body hidden, so the body is brought back before the popup opens.
    EndBlocking();
    DS_Popup::Show();
    // Replaces any message left by an earlier Show with its own text.
    if (m_Show && m_TextMsg) m_TextMsg->SetKey("WAIT");
}

void U_Popup_Wait::Show(float WaitTime) {
    Show();
    SetWait(WaitTime);
}

void U_Popup_Wait::Show(float WaitTime, std::string_view Msg, std::string_view AddMsg) {
    Show();
    if (m_TextMsg) m_TextMsg->SetText(eng::Localization::Get(Msg) + std::string(AddMsg));
    SetWait(WaitTime);
}

void U_Popup_Wait::SetWait(float WaitTime) {
    eng::GameObject* g = GO();
    // Never taken right after Show, which has made the object active. Otherwise the body, the
    // first child, is hidden, and the backdrop alone catches touches.
    if (!g->activeSelf()) {
        g->SetActive(true);
        if (!g->children().empty()) g->children().front()->SetActive(false);
        m_Blocking = true;
    }
    // Ends the earlier countdown, so the latest WaitTime alone decides when the popup closes.
    StopAllCoroutines();
    StartCoroutine(ProcFailed(WaitTime));
}

eng::Task U_Popup_Wait::ProcFailed(float WaitTime) {
    float start = eng::Time::realtimeSinceStartup();
    while (eng::Time::realtimeSinceStartup() - start < WaitTime)
        co_await eng::NextFrame{};
    Hide();
}

void U_Popup_Wait::Hide() {
    // With m_Show false the base Hide returns at once, so this case is noted for the steps below.
    bool blocking = m_Blocking && !m_Show;
    DS_Popup::Hide();
    StopAllCoroutines();
    // A blocker that was never shown has no animation to end it: take it down here.
    if (blocking) {
        // Restores the body while going down, so the next Show does not open without it.
        EndBlocking();
        GO()->SetActive(false);
    }
}

void U_Popup_Wait::EndBlocking() {
    if (!m_Blocking) return;
    m_Blocking = false;
    eng::GameObject* g = GO();
    if (!g->children().empty()) g->children().front()->SetActive(true);
}
