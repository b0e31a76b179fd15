#include "game/hud/U_Popup_Result.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_LevelInfo.h"
#include "game/hud/U_Popup_Menu.h"
#include "game/hud/U_Popup_Ready.h"
#include "game/menus/U_Toast.h"
#include "game/online/U_Photon.h"
#include "game/state/MatchLink.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"

#include <algorithm>

std::string U_Popup_Result::AverageText(int Points, long long Innings) {
    if (Innings <= 0) return "0";
    return eng::Format("{0:F2}", {static_cast<double>(Points) / static_cast<double>(Innings)});
}

void U_Popup_Result::UpdateResult(const J_MatchResult& Result) {
    if (Result.m_Info.empty()) return;
    U_Photon* photon = U_Photon::S();
    if (!(photon && photon->m_GameType.IsPrivate())) MatchLink::Get().Logout();
    // The task runs on the table's HUD (the hidden popup runs no tasks); it checks after each
    // wait that the popup is still there.
    if (U_HUD* hud = U_HUD::S())
        hud->StartCoroutine(IE_UpdateResult(Result));
    else
        eng::Log::Warning("match result without a table HUD");
}

eng::Task U_Popup_Result::IE_UpdateResult(J_MatchResult Result) {
    eng::Ref<U_Popup_Result> self(this);
    while (U_Toast::IsShow())
        co_await eng::NextFrame{};
    if (!self) co_return;
    m_RematchPassword.clear();
    std::string me = MatchLink::Get().GetPlayerName();
    U_LevelInfo* levels = U_LevelInfo::HasInstance() ? U_LevelInfo::S() : nullptr;
    int scale = T_BallPosition::IsBall4() ? 10 : 1;
    for (size_t i = 0; i < m_Info.size() && i < Result.m_Info.size(); ++i) {
        const J_MatchResult::INFO& e = Result.m_Info[i];
        INFO& slot = m_Info[i];
        if (slot.m_Level && levels) slot.m_Level->SetText(levels->GetLevel(e.TotalWinningPoints));
        if (slot.m_Nickname) slot.m_Nickname->SetText(e.Nickname);
        if (slot.m_Flag) slot.m_Flag->SetSpriteName(e.GetNationISO2());
        if (slot.m_Points) slot.m_Points->SetText(std::to_string(e.Points * scale));
        if (slot.m_Inning) slot.m_Inning->SetText(std::to_string(e.Inning));
        if (slot.m_Average) slot.m_Average->SetText(AverageText(e.Points, e.Inning));
        if (slot.m_Highrun) slot.m_Highrun->SetText(std::to_string(e.Highrun));
        if (slot.m_WinningPoints) slot.m_WinningPoints->SetText(std::to_string(e.WinningPoints));
        if (slot.m_Gold) slot.m_Gold->SetText(std::to_string(e.Gold));
        bool won = e.MatchRank == 0;
        if (slot.m_WLD) slot.m_WLD->SetText(eng::Localization::Get(won ? "WIN" : "LOSE"));
        if (slot.m_WinnerIcon) slot.m_WinnerIcon->gameObject()->SetActive(won);
        if (!me.empty() && e.ID == me)
            if (U_Toast* toast = U_Toast::S())
                toast->Show(eng::Localization::Get(won ? "YOU_WIN" : "YOU_LOSE"), false);
    }
    while (U_Toast::IsShow())
        co_await eng::NextFrame{};
    if (!self) co_return;
    U_Photon* photon = U_Photon::S();
    if (photon && photon->m_GameType.IsPrivate()) m_RematchPassword = photon->m_GameType.m_PrivatePassword;
    if (m_Title) m_Title->SetText(eng::Localization::Get(U_Popup_Ready::TitleKey()));
    if (m_SubTitle) m_SubTitle->SetText("");
    Show();
}

void U_Popup_Result::Show() {
    if (U_Popup_Menu* menu = U_Popup_Menu::S()) menu->Hide();
    DS_Popup<U_Popup_Result>::Show();
    U_Photon* photon = U_Photon::S();
    if (m_RematchButton) m_RematchButton->gameObject()->SetActive(photon && photon->m_GameType.IsPrivate());
    int h = eng::Screen::height();
    float c =
        h > 0 ? std::max(static_cast<float>(eng::Screen::width()) / static_cast<float>(h) / 1.7777778f - 1,
                         0.0f)
              : 0.0f;
    if (m_Pivot) m_Pivot->SetLocalScale({1 - c, 1 - c, 1 - c});
}

void U_Popup_Result::OnClicked_OK() {
    MatchLink::Get().GoMasterServer();
}

void U_Popup_Result::OnClicked_Rematch() {
    if (m_RematchButton) m_RematchButton->gameObject()->SetActive(false);
    // The other player, still at its result, hears of it before this client leaves the room.
    MatchLink::Get().Send_Rematch();
    Invoke("Rematch", 0.1f, [this] { Rematch(); });
}

void U_Popup_Result::Rematch() {
    U_Photon* photon = U_Photon::S();
    if (photon) {
        U_GameType& type = photon->m_GameType;
        type.m_PrivatePassword = m_RematchPassword;
        type.m_WinPoint = T_BallPosition::IsBall4() ? 10 : 5;
    }
    if (U_State* state = U_State::S()) state->Rematch(true);
}
