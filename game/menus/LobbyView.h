#pragma once
// What the online client's lobby side asks of the menus that show the server's answers: the
// my-info and ranking popups, the shop, the main menu's cue display, the video offers, the
// not-enough-chalk popup, the room lists, the player card and the account-migration popup.
// Each of those installs its answer per World when it comes up (one object may answer
// several); until then the null view answers, and an answer nobody shows is dropped, as the
// server's replies to a popup that is not open are. A misspelt or re-signed call fails to
// compile here.

#include "game/online/records/J_AccountMigration.h"
#include "game/online/records/J_AccountMigrationCheck.h"
#include "game/online/records/J_CCU2.h"
#include "game/online/records/J_Event_Video_AD.h"
#include "game/online/records/J_Event_Video_Ad_Reward.h"
#include "game/online/records/J_GetUserinfo.h"
#include "game/online/records/J_Itemlist.h"
#include "game/online/records/J_Myinfo.h"
#include "game/online/records/J_Ranking.h"

#include <string_view>

class LobbyView {
public:
    virtual ~LobbyView() = default;

    // MYINFO: the my-info popup shows the record.
    virtual void ShowMyinfo(const J_Myinfo& Info) = 0;
    // RANKING: the ranking popup takes the list of the period it asked for.
    virtual void TakeRanking(const J_Ranking& Ranking) = 0;
    // A ranking request of a period (0 … 3) held back by the 5 s limit: the popup shows the
    // list it stored for that period.
    virtual void ShowStoredRanking(int DWMS) = 0;
    // ITEM_LIST: the shop takes the list when it is showing.
    virtual void ShowItemlist(const J_Itemlist& List) = 0;
    // The main menu (when it exists) shows the equipped cue again.
    virtual void RefreshCueDisplay() = 0;
    // EVENT_VIDEO_AD and EVENT_VIDEO_AD_REWARD: the video-offer and the reward objects.
    virtual void TakeVideoAd(const J_Event_Video_AD& Offers) = 0;
    virtual void TakeVideoAdReward(const J_Event_Video_Ad_Reward& Reward) = 0;
    // The not-enough-chalk popup; Title is a localization key, empty for its own title.
    virtual void ShowNotEnoughChalk(std::string_view Title) = 0;
    // CCU: every room-list popup that exists shows the counts again.
    virtual void RefreshRoomCounts(const J_CCU2& Counts) = 0;
    // GET_USERINFO: the player card shows the record.
    virtual void ShowPlayerCard(const J_GetUserinfo& Info) = 0;
    // ACCOUNT_MIGRATION and ACCOUNT_MIGRATION_CHECK: the migration popup takes the answers.
    virtual void TakeAccountMigration(const J_AccountMigration& Result) = 0;
    virtual void TakeAccountMigrationCheck(const J_AccountMigrationCheck& Check) = 0;

    // The World's view: the one installed, or the null view.
    static LobbyView& Get();
    // Installs a view for the current World (nullptr goes back to the null view). The caller
    // keeps it alive until it installs nullptr.
    static void Install(LobbyView* View);
};

// Shows nothing; a view that answers only some calls may derive from it.
class NullLobbyView : public LobbyView {
public:
    void ShowMyinfo(const J_Myinfo&) override {}
    void TakeRanking(const J_Ranking&) override {}
    void ShowStoredRanking(int) override {}
    void ShowItemlist(const J_Itemlist&) override {}
    void RefreshCueDisplay() override {}
    void TakeVideoAd(const J_Event_Video_AD&) override {}
    void TakeVideoAdReward(const J_Event_Video_Ad_Reward&) override {}
    void ShowNotEnoughChalk(std::string_view) override {}
    void RefreshRoomCounts(const J_CCU2&) override {}
    void ShowPlayerCard(const J_GetUserinfo&) override {}
    void TakeAccountMigration(const J_AccountMigration&) override {}
    void TakeAccountMigrationCheck(const J_AccountMigrationCheck&) override {}
};
