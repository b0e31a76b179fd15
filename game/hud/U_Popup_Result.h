#pragma once
// The result popup of a network match: both players' points, innings, average, high run and
// prizes, the winner marked; the local player gets a "you win" or "you lose" toast first. In a
// private match it offers a rematch with the same password.

#include "engine/core/Transform.h"
#include "engine/task/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "game/menus/DS_Popup.h"
#include "game/online/records/J_MatchResult.h"

#include <array>
#include <string>

class U_Popup_Result : public DS_Popup<U_Popup_Result> {
public:
    struct INFO {
        eng::Ref<eng::Label> m_Level, m_Nickname, m_WLD, m_Points, m_Inning, m_Average, m_Highrun,
            m_WinningPoints, m_Gold;
        eng::Ref<eng::Sprite> m_Flag, m_WinnerIcon;
    };
    std::array<INFO, 2> m_Info;
    eng::Ref<eng::Label> m_Title, m_SubTitle;
    eng::Ref<eng::Button> m_RematchButton;
    eng::Ref<eng::Transform> m_Pivot;
    std::string m_RematchPassword;

    void UpdateResult(const J_MatchResult& Result);
    void Show() override;
    void OnClicked_OK();
    void OnClicked_Rematch();
    // Points over innings with two decimals; "0" without innings.
    static std::string AverageText(int Points, long long Innings);

private:
    eng::Task IE_UpdateResult(J_MatchResult Result);
    void Rematch();
};
