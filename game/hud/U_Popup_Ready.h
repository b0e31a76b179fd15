#pragma once
// The ready popup of a network match: it introduces the two players when the match is found,
// puts the HUD into the match, sends the equipped items, and after its show time starts the
// match. A stroke is refused while it shows.

#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "game/menus/DS_Popup.h"
#include "game/online/records/J_MatchUserinfo.h"

#include <array>

class U_Popup_Ready : public DS_Popup<U_Popup_Ready> {
public:
    struct INFO {
        eng::Ref<eng::Label> m_Level, m_Nickname, m_Rank, m_RankWeekly, m_Average, m_WinningAverage,
            m_WinningPoints;
        eng::Ref<eng::Sprite> m_Flag;
    };
    std::array<INFO, 2> m_Info;
    eng::Ref<eng::Label> m_Title, m_SubTitle;
    float m_ShowTime = 5;

    void ShowInfo(const J_MatchUserinfo& Info);
    void MatchStart();
    void Hide() override;
    // The win rate as a whole percentage: 0.25 "25%", 0.999 "100%".
    static std::string WinRateText(float Rate);
    // The title key of the match kind.
    static const char* TitleKey();
};
