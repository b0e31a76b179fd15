// The match side of the table: the shot clock on the server's time, the plates, the ready and
// result popups, chat, the in-game menu, the ball event messages and the level table. Driven
// through their public operations on a practice table, with a fake link standing in for the
// online client.
#include "game/hud/U_HUD.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Localization.h"
#include "game/camera/U_CameraSelector.h"
#include "game/hud/U_ChatBalloon.h"
#include "game/hud/U_LevelInfo.h"
#include "game/hud/U_Popup_Chat.h"
#include "game/hud/U_Popup_Menu.h"
#include "game/hud/U_Popup_Ready.h"
#include "game/hud/U_Popup_Result.h"
#include "game/menus/U_Popup_Message.h"
#include "game/menus/U_Toast.h"
#include "game/online/U_Photon.h"
#include "game/shot/U_BallSyncMessage.h"
#include "game/shot/U_Cue.h"
#include "game/state/MatchLink.h"
#include "game/state/U_State.h"
#include "game/util/DS_Tools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

class FakeLink final : public MatchLink {
public:
    double time = 100;
    int timeouts = 0, starts = 0, joins = 0, logouts = 0, masters = 0;
    bool signedIn = true;
    void Send_Shot(float, Vector2, float, float) override {}
    void Send_Cue(float, float) override {}
    void Send_Collision(const svc::Dict&) override {}
    void Send_BallSyncMessage(int, const svc::Value&, const svc::Value&) override {}
    void Send_BallMove() override {}
    void Send_Turn_Result(const J_TurnResult&) override {}
    eng::Task ConnectToMasterServer(bool) override { co_return; }
    void JoinRandomRoom() override { ++joins; }
    void CreateRoom(int) override {}
    void Logout() override { ++logouts; }
    std::string GetPlayerName() const override { return "me"; }
    bool IsOnMasterServer() const override { return false; }
    bool IsLobbyJoinFailed() const override { return false; }
    const J_ServerMaintenance& ServerMaintenance() const override { return none; }
    double ServerTime() const override { return time; }
    bool IsSignedIn() const override { return signedIn; }
    void Send_Timeout() override { ++timeouts; }
    void Send_Chat(int) override {}
    void Send_Match_Items() override {}
    void Send_Match_Start() override { ++starts; }
    void Send_Giveup() override { ++giveups; }
    void Send_Rematch() override { ++rematches; }
    int rematches = 0;
    int giveups = 0;
    void Send_GetUserinfo(std::int64_t idx) override { cards.push_back(idx); }
    void Send_SingleGame(int start, GameType) override { singleGame.push_back(start); }
    std::vector<int> singleGame;
    std::vector<std::int64_t> cards;
    void SetHeartbeat(bool) override {}
    void GoMasterServer() override { ++masters; }
    J_ServerMaintenance none;
};

class MatchHud : public testing::Test {
protected:
    void Open(GameType type = GameType::PRACTICE_WORLD_LARGE_CUSHION3) {
        d = std::make_unique<PracticeDriver>(PracticeDriver::Options::For(type, 7));
        ASSERT_TRUE(d->Start()) << d->error();
        MatchLink::Install(&link);
        hud = U_HUD::S();
    }
    void TearDown() override {
        if (d) {
            d->MakeCurrent();
            MatchLink::Install(nullptr);
        }
    }
    // A started network match on this player's turn, the clock started at the link's time.
    void StartMatch(int maxShotTime) {
        U_State* s = d->state();
        s->m_NetworkGamePlaying = true;
        s->m_MatchStart = true;
        s->m_MyTurn = true;
        U_Photon::S()->m_GameType.m_MaxShotTime = maxShotTime;
        hud->SetTurnLine("me", 3);
    }
    practice_test::QuietLog quiet;
    std::unique_ptr<PracticeDriver> d;
    FakeLink link;
    U_HUD* hud = nullptr;
};

TEST_F(MatchHud, ShotClockShowsPulsesAndTicks) {
    Open();
    StartMatch(30);
    EXPECT_EQ(hud->m_InningTop->text(), "3");
    struct Case {
        double remaining;
        const char* shown;
        bool pulse;
        int lastTm;
    } cases[] = {
        {20.0, "20", false, 20},
        {10.4, "10", true, 10}, // pulses, no tick yet
        {9.6, "10", true, 10},
        {9.4, "9", true, 9}, // ticks
    };
    eng::Tween* pulse = hud->m_ShotTimeTop->gameObject()->GetComponent<eng::Tween>();
    for (const Case& c : cases) {
        link.time = 100 + (30 - c.remaining);
        hud->UpdateShotTime();
        EXPECT_EQ(hud->m_ShotTimeTop->text(), c.shown) << c.remaining;
        EXPECT_EQ(pulse->isPlaying(), c.pulse) << c.remaining;
        EXPECT_EQ(hud->m_LastTm, c.lastTm) << c.remaining;
        EXPECT_NEAR(hud->m_ShotTimeTV->fillAmount(), c.remaining / 30, 1e-4) << c.remaining;
    }
    // The time-out: reported once per turn, only by the striker.
    link.time = 200;
    hud->UpdateShotTime();
    hud->UpdateShotTime();
    EXPECT_EQ(link.timeouts, 1);
    EXPECT_FALSE(d->state()->m_CanShot);
    hud->SetTurnLine("other", 4); // the next turn re-arms it; it is the opponent's
    d->state()->m_MyTurn = false;
    link.time = 400;
    hud->UpdateShotTime();
    EXPECT_EQ(link.timeouts, 1);
    EXPECT_TRUE(hud->m_InfoTop[1].m_TurnLine->activeSelf() == false);
}

TEST_F(MatchHud, ElapsedTimeAcrossTheServerClockWrap) {
    EXPECT_NEAR(U_HUD::GetElapsedTime(105, 100), 5, 1e-9);
    EXPECT_NEAR(U_HUD::GetElapsedTime(2.0, 4294965.295), 4, 1e-6) << "the clock wrapped at 2^32 ms";
}

TEST_F(MatchHud, PlatesBallsAndFoulMessageState) {
    Open(GameType::PRACTICE_BALL8);
    hud->UpdateUserInfo(0, "me", "Me", "kr", "0");
    hud->UpdateUserInfo(1, "you", "You", "fr", "0");
    hud->UpdateBalls("me", {1, 2, 3, 4, 5, 6, 7, 8});
    U_HUD::INFO* mine = hud->GetTop_Ball8("me");
    ASSERT_NE(mine, nullptr);
    int shown = 0;
    for (auto& b : mine->m_Balls)
        shown += b->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 7) << "eight numbers show the first seven";
    EXPECT_EQ(mine->m_Balls[6]->texturePath, "Textures/Ball_HUD/BALL_8BALL_01_07");
    hud->UpdateBalls("me", {9});
    EXPECT_TRUE(mine->m_Balls[0]->gameObject()->activeSelf());
    EXPECT_FALSE(mine->m_Balls[1]->gameObject()->activeSelf());
    hud->UpdateBalls("me", {});
    EXPECT_FALSE(mine->m_Balls[0]->gameObject()->activeSelf());

    // The four-ball foul messages: none without a lit marker, then by the final-phase marker.
    EXPECT_FALSE(hud->IsShowFoulMessage_4Ball());
    hud->SetTurnLine("you", 1);
    EXPECT_TRUE(hud->IsShowFoulMessage_4Ball());
    hud->ShowFinal3Cushion(1, true);
    EXPECT_FALSE(hud->IsShowFoulMessage_4Ball());
    EXPECT_EQ(&TableView::Get(), static_cast<TableView*>(hud)) << "the HUD is the table's view";
}

TEST_F(MatchHud, ReadyPopup) {
    Open();
    U_Popup_Ready* ready = U_Popup_Ready::S();
    J_MatchUserinfo one;
    one.m_Info.resize(1);
    eng::LogCapture log;
    ready->ShowInfo(one);
    EXPECT_FALSE(ready->m_Show);
    EXPECT_TRUE(log.Contains("Match_Userinfo count : 1"));

    EXPECT_EQ(U_Popup_Ready::WinRateText(0.25f), "25%");
    EXPECT_EQ(U_Popup_Ready::WinRateText(0.999f), "100%");
    J_MatchUserinfo two;
    two.m_Info = {{"me", "Me", "KR", 1234, 5, 1.5f, 0.25f, 20000, 0},
                  {"you", "You", "FR", 7, 8, 0.5f, 0.999f, 0, 0}};
    ready->ShowInfo(two);
    EXPECT_TRUE(ready->m_Show);
    EXPECT_EQ(ready->m_Info[0].m_Rank->text(), "1,234");
    EXPECT_EQ(ready->m_Info[0].m_WinningAverage->text(), "25%");
    EXPECT_EQ(ready->m_Info[1].m_WinningAverage->text(), "100%");
    EXPECT_EQ(ready->m_Info[0].m_Average->text(), "1.50");
    EXPECT_EQ(hud->GetTop("you")->m_Nickname->text(), "You");
    EXPECT_FALSE(d->state()->m_SingleGame) << "the HUD went into the match";
    d->Frames(static_cast<int>(5.2f * 60));
    EXPECT_EQ(link.starts, 1);
    EXPECT_EQ(U_Popup_Result::AverageText(5, 0), "0");
    EXPECT_EQ(U_Popup_Result::AverageText(5, 4), "1.25");
}

TEST_F(MatchHud, ChatPhrasesAndBalloon) {
    Open();
    // A document in the game's languages (another set of languages would make the game load
    // its own again).
    std::vector<std::string> languages = Localization::knownLanguages();
    auto document = [&](const std::vector<std::pair<std::string, std::string>>& rows) {
        std::string doc = "KEY";
        for (const std::string& l : languages)
            doc += "," + l;
        doc += "\n";
        for (const auto& [key, text] : rows) {
            doc += key;
            for (size_t i = 0; i < languages.size(); ++i)
                doc += "," + text;
            doc += "\n";
        }
        return doc;
    };
    std::vector<std::pair<std::string, std::string>> phrases;
    for (int i = 0; i < 12; ++i)
        phrases.emplace_back("CHAT_" + std::to_string(i), "phrase " + std::to_string(i));
    ASSERT_TRUE(Localization::Load("gap.csv", document({{"CHAT_1", "one"}, {"CHAT_2", "two"}})));
    EXPECT_EQ(U_Popup_Chat::CountPhrases(), 0) << "the phrases start at 0";
    ASSERT_TRUE(Localization::Load("chat.csv", document(phrases)));
    EXPECT_EQ(U_Popup_Chat::CountPhrases(), 12);
    U_Popup_Chat* chat = U_Popup_Chat::S();
    chat->Show();
    EXPECT_EQ(chat->m_Items.size(), 12u);
    chat->Show();
    EXPECT_FALSE(chat->m_Show) << "a second show hides it";

    // In a network match the carom plates (and their balloons) show.
    d->state()->m_SingleGame = false;
    d->state()->m_NetworkGamePlaying = true;
    U_CameraSelector::S()->Select(U_CameraSelector::VIEW::TOP, true);
    U_ChatBalloon* balloon = chat->m_ChatBalloon[0].Get();
    chat->ShowChatBalloon(1, false);
    EXPECT_TRUE(balloon->IsShown());
    d->Frames(120);
    chat->ShowChatBalloon(2, false); // within 3 s: replaces the phrase, restarts the 3 s
    EXPECT_EQ(balloon->m_Text->text(), "phrase 2");
    d->Frames(120);
    EXPECT_TRUE(balloon->IsShown());
    d->Frames(70);
    EXPECT_FALSE(balloon->IsShown());
    chat->ShowChatBalloon(3, true);
    EXPECT_TRUE(chat->m_ChatBalloon[1]->IsShown()) << "the opponent's phrase shows over the other plate";
}

TEST_F(MatchHud, BackKeyHidesTheMenu) {
    Open();
    hud->Clicked_Menu();
    U_Popup_Menu* menu = U_Popup_Menu::S();
    ASSERT_TRUE(menu->m_Show);
    EXPECT_TRUE(menu->m_Exit->gameObject()->activeSelf()) << "practice: exit, no give-up";
    EXPECT_FALSE(menu->m_Giveup->gameObject()->activeSelf());
    d->headless().PressKey(KeyCode::Escape);
    d->Frames(1);
    d->headless().ReleaseKey(KeyCode::Escape);
    d->Frames(1);
    EXPECT_FALSE(menu->m_Show);

    // In a started network match the menu offers the give-up, which leaves for the master server.
    d->state()->m_NetworkGamePlaying = true;
    d->state()->m_MatchStart = true;
    d->state()->m_SingleGame = false;
    hud->Clicked_Menu();
    ASSERT_TRUE(menu->m_Show);
    EXPECT_TRUE(menu->m_Giveup->gameObject()->activeSelf());
    EXPECT_FALSE(menu->m_Exit->gameObject()->activeSelf());
    menu->OnClicked_Giveup();
    EXPECT_EQ(link.giveups, 1);
    EXPECT_EQ(link.masters, 1);
    EXPECT_FALSE(menu->m_Show);
    // A signed-in practice game tells the server it ends and goes to the main menu.
    d->state()->m_NetworkGamePlaying = false;
    d->state()->m_SingleGame = true;
    menu->OnClicked_Exit();
    EXPECT_EQ(link.singleGame, std::vector<int>{0});
}

TEST_F(MatchHud, BallEventsAtTheirReplayTimes) {
    Open();
    U_BallSyncMessage* msg = U_BallSyncMessage::S();
    ASSERT_NE(msg, nullptr);
    using M = U_BallSyncMessage::MESSAGE;
    msg->m_Time = 0; // the opponent's shot arrived, its replay has not struck
    msg->Add(M::HIT, 0.4f, {{}, Vector3{1, 0, 1}});
    msg->Add(M::FOUL_DELAYED, 0.3f);
    msg->Add(M::POINT, 0, {2, {}});
    EXPECT_EQ(msg->m_Info.size(), 2u) << "the point shows at once";
    d->Frames(30);
    EXPECT_EQ(msg->m_Info.size(), 2u) << "paused until the replay strikes";
    float struck = Time::time();
    msg->m_Time = struck;
    float first = -1, second = -1;
    d->RunUntil(
        [&] {
            if (first < 0 && msg->m_Info.size() == 1) first = Time::time() - struck;
            if (second < 0 && msg->m_Info.empty()) second = Time::time() - struck;
            return second >= 0;
        },
        2);
    EXPECT_NEAR(first, 0.4f, 0.02f);
    EXPECT_NEAR(second, 0.7f, 0.035f) << "0.3 s after the first (to two frames at 60 a second)";
}

TEST_F(MatchHud, SearchingJoinsARoomOrTellsOfTheLostConnection) {
    Open();
    hud->StartCoroutine(hud->Searching());
    EXPECT_TRUE(hud->m_Waiting->activeSelf());
    EXPECT_TRUE(d->state()->m_NetworkGamePlaying);
    d->Frames(4 * 60);
    EXPECT_EQ(link.joins, 0) << "the search waits m_SearchingWait first";
    d->Frames(70);
    EXPECT_EQ(link.joins, 1);

    link.signedIn = false;
    hud->StartCoroutine(hud->Searching());
    d->Frames(6 * 60);
    EXPECT_EQ(link.joins, 1);
    U_Popup_Message* box = U_Popup_Message::S();
    ASSERT_TRUE(box && box->m_Show) << "NOTICE / DISCONNECTED";
    box->Hide();
    d->Frames(60);
    EXPECT_EQ(link.masters, 1) << "closing it goes back to the master server";
}

TEST_F(MatchHud, ResultPopup) {
    Open();
    U_Photon::S()->m_GameType.m_PrivatePassword = "1234";
    U_Popup_Result* result = U_Popup_Result::S();
    J_MatchResult r;
    r.m_Info.resize(2);
    r.m_Info[0].ID = "me";
    r.m_Info[0].Points = 5;
    r.m_Info[0].Inning = 0;
    r.m_Info[0].MatchRank = 0;
    r.m_Info[1].ID = "you";
    r.m_Info[1].Points = 3;
    r.m_Info[1].Inning = 4;
    r.m_Info[1].MatchRank = 1;
    result->UpdateResult(r);
    EXPECT_EQ(link.logouts, 0) << "a private match stays connected for the rematch";
    d->RunUntil([&] { return result->m_Show; }, 10);
    ASSERT_TRUE(result->m_Show);
    EXPECT_EQ(result->m_Info[0].m_Average->text(), "0") << "no innings";
    EXPECT_EQ(result->m_Info[1].m_Average->text(), "0.75");
    EXPECT_TRUE(result->m_Info[0].m_WinnerIcon->gameObject()->activeSelf());
    EXPECT_FALSE(result->m_Info[1].m_WinnerIcon->gameObject()->activeSelf());
    EXPECT_TRUE(result->m_RematchButton->gameObject()->activeSelf());
    EXPECT_EQ(result->m_RematchPassword, "1234");
}

TEST_F(MatchHud, EffectTextsAndPlayerCards) {
    Open();
    size_t before = hud->gameObject()->transform()->childCount();
    hud->ShowEffectMsg({0, 0, 0}, "HIT");
    ASSERT_EQ(hud->gameObject()->transform()->childCount(), before + 1);
    eng::Transform* text = hud->gameObject()->transform()->GetChild(static_cast<int>(before));
    EXPECT_EQ(text->gameObject()->GetComponent<eng::Label>()->text(), "HIT");
    // The table's centre is under the top view's centre, the HUD's origin.
    EXPECT_NEAR(text->localPosition().x, 0, 1);
    d->Frames(100);
    EXPECT_EQ(hud->gameObject()->transform()->childCount(), before) << "gone after its time";

    hud->m_MatchStart.Add(11, "me", "CUE_BASIC");
    hud->m_MatchStart.Add(22, "you", "CUE_OAK");
    hud->Clicked_UserInfo_Yellow();
    hud->Clicked_UserInfo_White();
    EXPECT_EQ(link.cards, (std::vector<std::int64_t>{22, 11}));
}

TEST_F(MatchHud, EdgesKeepInsideTheSafeArea) {
    Open();
    Vector3 left = hud->pivotLeft->transform()->position(), right = hud->pivotRight->transform()->position();
    // A notch of 64 pixels on the left of the 1280-pixel screen, 32 on the right.
    hud->SetSafeArea(64, 1280 - 64 - 32);
    d->Frames(1);
    EXPECT_NEAR(hud->pivotLeft->relativeOffset.x, 64.0f / 1280, 1e-6f);
    EXPECT_NEAR(hud->pivotRight->relativeOffset.x, -32.0f / 1280, 1e-6f);
    EXPECT_NEAR(hud->pivotRightBottom->relativeOffset.x, -32.0f / 1280, 1e-6f);
    float unitsPerPixel = DS_Tools::S()->ScreenRate();
    EXPECT_NEAR(hud->pivotLeft->transform()->position().x - left.x,
                64 * unitsPerPixel * hud->transform()->lossyScale().x, 0.05f * std::fabs(64 * unitsPerPixel));
    EXPECT_LT(hud->pivotRight->transform()->position().x, right.x);
    // Without a reported safe area the whole screen is safe: the layout as built.
    hud->SetSafeArea(0, 0);
    d->Frames(1);
    EXPECT_NEAR(hud->pivotLeft->transform()->position().x, left.x, 1e-4f);
}

TEST(LevelInfo, Thresholds) {
    U_LevelInfo levels;
    levels.Build();
    ASSERT_EQ(levels.m_MaxLevel, 99);
    EXPECT_EQ(levels.GetLevel(0), "1");
    EXPECT_EQ(levels.GetLevel(9), "1");
    EXPECT_EQ(levels.GetLevel(10), "2");
    EXPECT_EQ(levels.GetLevel(1'000'000'000), "99") << "past the last threshold: the top level";
    levels.GetNextScore(20);
    EXPECT_NEAR(levels.GetNextRate(20), 0.5f, 1e-6f) << "halfway between 10 and 30";
    EXPECT_EQ(levels.GetLevelOther(10), 2);
    for (size_t i = 1; i < levels.m_Scores.size(); ++i)
        EXPECT_GE(levels.m_Scores[i], levels.m_Scores[i - 1]) << i;
}

} // namespace
