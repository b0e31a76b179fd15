#include "game/hud/U_Popup_Ready.h"

#include "engine/core/Log.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_LevelInfo.h"
#include "game/online/U_Photon.h"
#include "game/state/MatchLink.h"
#include "game/state/TableView.h"

std::string U_Popup_Ready::WinRateText(float Rate) {
    return std::to_string(static_cast<int>(Rate * 100 + 0.5f)) + "%";
}

const char* U_Popup_Ready::TitleKey() {
    U_Photon* photon = U_Photon::S();
    if (photon && photon->m_GameType.IsPrivate()) return "PRIVATE_MATCH";
    if (photon && photon->m_GameType.m_Friendly) return "FRIENDLY_MATCH";
    return "RANKING_MATCH";
}

void U_Popup_Ready::ShowInfo(const J_MatchUserinfo& Info) {
    if (Info.m_Info.size() < 2) {
        eng::Log::Warning("Match_Userinfo count : " + std::to_string(Info.m_Info.size()));
        return;
    }
    U_LevelInfo* levels = U_LevelInfo::HasInstance() ? U_LevelInfo::S() : nullptr;
    for (size_t i = 0; i < m_Info.size() && i < Info.m_Info.size(); ++i) {
        const J_MatchUserinfo::INFO& e = Info.m_Info[i];
        INFO& slot = m_Info[i];
        if (slot.m_Level && levels) slot.m_Level->SetText(levels->GetLevel(e.WinningPoints));
        if (slot.m_Nickname) slot.m_Nickname->SetText(e.Nickname);
        if (slot.m_Flag) slot.m_Flag->SetSpriteName(e.GetNationISO2());
        if (slot.m_Rank) slot.m_Rank->SetText(eng::Format("{0:N0}", {static_cast<long long>(e.Rank)}));
        if (slot.m_RankWeekly)
            slot.m_RankWeekly->SetText(eng::Format("{0:N0}", {static_cast<long long>(e.Weekly)}));
        if (slot.m_Average)
            slot.m_Average->SetText(eng::Format("{0:F2}", {static_cast<double>(e.PointsAverage)}));
        if (slot.m_WinningAverage) slot.m_WinningAverage->SetText(WinRateText(e.WinRate));
        if (slot.m_WinningPoints)
            slot.m_WinningPoints->SetText(eng::Format("{0:N0}", {static_cast<long long>(e.WinningPoints)}));
        if (U_HUD* hud = U_HUD::S())
            hud->UpdateUserInfo(static_cast<int>(i), e.ID, e.Nickname, e.GetNationISO2(), "0");
    }
    if (m_Title) m_Title->SetText(eng::Localization::Get(TitleKey()));
    if (m_SubTitle) m_SubTitle->SetText("");
    Show();
    TableView::Get().SetMatchingMode(true);
    MatchLink::Get().Send_Match_Items();
    Invoke("MatchStart", m_ShowTime, [this] { MatchStart(); });
}

void U_Popup_Ready::MatchStart() {
    MatchLink::Get().Send_Match_Start();
}

void U_Popup_Ready::Hide() {
    CancelInvoke("MatchStart");
    DS_Popup<U_Popup_Ready>::Hide();
}
