// The game state: identifiers and win points, its creation rules, the duplicate holder, the
// per-frame turn check, ProcNextTurn's camera rule, loading a map, the back key and sign-out.
#include "game/state/U_State.h"

#include "../PracticeTestSupport.h"
#include "engine/core/World.h"
#include "engine/platform/Headless.h"
#include "engine/storage/Settings.h"
#include "game/camera/U_CameraSelector.h"
#include "game/hud/U_HUD_Shot.h"
#include "game/hud/U_Popup_Menu.h"
#include "game/menus/NoticeHooks.h"
#include "game/menus/U_Popup_Exit.h"
#include "game/online/U_Photon.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PracticeDriver.h"
#include "game/shot/U_Cue.h"
#include "game/table/T_BallPosition.h"
#include "game/util/DS_Tools.h"

#include <gtest/gtest.h>

using namespace eng;
using ID = U_State::GAMEID_TYPE;

// Checks the game state at three levels: static helpers that need no state object, a bare World in
// which holders are created and scenes loaded, and full practice games run by PracticeDriver.
// Requests such as a turn change, a key press or a sign-out are acted on while frames run, so most
// of those tests make the request, step some frames and then read flags, the active scene or the
// popups. The state is a singleton that outlives scene changes, which is why several tests keep
// using the same pointer after a load.
TEST(U_State, MakeGameIDPrefixes) {
    struct Case {
        // Kept as an int so that values the enumeration does not name can be cast in; these give
        // the bare identifier.
        int type;
        const char* expected;
    } cases[] = {
        {0, "GooglePlay_abc"}, {1, "GameCenter_abc"}, {2, "abc"},
        {3, "TGOOGLE_abc"},    {4, "TGUEST_abc"},     {7, "abc"},
        {-1, "abc"}, // outside the enumeration: no prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(U_State::MakeGameID(static_cast<ID>(c.type), "abc"), c.expected) << c.type;
}

TEST(U_State, WinPointByDisciplineAndFriendly) {
    World world;
    GameObject* holder = world.CreateObject("holder");
    // GetWinPoint is static and takes the discipline from this component's game type, so no
    // U_State is needed here.
    U_Photon* photon = holder->AddComponent<U_Photon>();
    struct Case {
        GameType type;
        int friendly, ranking;
    } cases[] = {
        {GameType::RANKING_WORLD_LARGE_CUSHION3, 5, 10},
        {GameType::PRACTICE_WORLD_LARGE_CUSHION3, 5, 10},
        {GameType::RANKING_KOR_MEDIUM_BALL4, 10, 10},
        {GameType::RANKING_BALL8, 5, 5},
        {GameType::RANKING_BALL9, 5, 5},
    };
    // The argument is true for a friendly game. Only three-cushion halves its points then, 5
    // instead of 10; four-ball stays at 10 and the pool games at 5. A practice type counts like
    // the ranking type of its discipline.
    for (const Case& c : cases) {
        photon->m_GameType.SetGameType(c.type);
        EXPECT_EQ(U_State::GetWinPoint(true), c.friendly) << GameTypeName(c.type);
        EXPECT_EQ(U_State::GetWinPoint(false), c.ranking) << GameTypeName(c.type);
    }
}

// Which flags the creation sets depends on the scene the state is created in.
TEST(U_State, CreationByScene) {
    struct Case {
        const char* scene;
        bool single, canShot;
    } cases[] = {{"logo", true, true}, {"GAME_BASE", true, false}, {"GAME_BASE_TEST", true, true}};
    for (const Case& c : cases) {
        // A new world for each case, so that the state of the previous scene cannot be taken for
        // the one under test.
        World world;
        // The holder is made by the scene's own builder, so the state wakes with that scene as the
        // active one and can choose its flags by the name.
        world.RegisterScene(c.scene, [](World& w) { CreateStateHolder(w); });
        world.LoadScene(c.scene);
        U_State* s = U_State::S();
        ASSERT_NE(s, nullptr) << c.scene;
        EXPECT_EQ(s->m_SingleGame, c.single) << c.scene;
        EXPECT_EQ(s->m_CanShot, c.canShot) << c.scene;
        EXPECT_TRUE(s->m_MyTurn && s->m_oMyTurn && s->m_MyWhiteBall) << c.scene;
        EXPECT_FALSE(s->m_NetworkGamePlaying || s->m_StrokeReady) << c.scene;
        // The language was chosen and stored.
        EXPECT_FALSE(Settings::User().GetString("LANG").empty());
    }
}

TEST(U_State, DuplicateIsInert) {
    World world;
    U_State* first = CreateStateHolder(world)->GetComponent<U_State>();
    // Values that differ from those a new state starts with, so a reset or a takeover by the
    // second object would show.
    first->m_TurnCount = 7;
    first->m_MyWhiteBall = false;
    // A second state object (its holder without the keep-alive marker) wakes as a duplicate.
    GameObject* second = world.CreateObject("second");
    U_State* dup = second->AddComponent<U_State>();
    EXPECT_TRUE(dup->m_WillDestroy);
    EXPECT_EQ(U_State::S(), first);
    // Destroying the duplicate must not clear the shared instance, which still belongs to the
    // first state.
    world.DestroyImmediate(second);
    EXPECT_EQ(U_State::S(), first);
    EXPECT_EQ(first->m_TurnCount, 7);
    EXPECT_FALSE(first->m_MyWhiteBall);
    // A reloaded scene with a full holder: the keep-alive marker removes it before it wakes.
    world.RegisterScene("logo", [](World& w) { CreateStateHolder(w); });
    world.LoadScene("logo");
    EXPECT_EQ(U_State::S(), first);
    EXPECT_EQ(first->m_TurnCount, 7);
}

class CaromTable : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(d.Start()) << d.error();
        state = d.state();
    }
    // Declared before the driver, so it is built first and destroyed last and covers the game's
    // start and shutdown.
    practice_test::QuietLog quiet;
    PracticeDriver d{PracticeDriver::Options::For(GameType::PRACTICE_WORLD_LARGE_CUSHION3)};
    U_State* state = nullptr;
};

TEST_F(CaromTable, TurnChangeIsActedOnInTheNextLateStep) {
    U_Cue* cue = U_Cue::S();
    T_BallPosition* rack = T_BallPosition::S();
    // Without this the white ball might already be the target, and the selection checked at the
    // end would prove nothing.
    cue->SelectBall(rack->m_Balls[1]->transform()); // aim with the yellow ball first
    // Only changes the turn flags. IsMyTurn stays false until a late step has acted on the change,
    // so nobody can play with the previous player's ball still selected.
    state->SingleGame();
    EXPECT_FALSE(state->IsMyTurn()) << "m_MyTurn has not been acted upon yet";
    d.Frames(1);
    EXPECT_TRUE(state->IsMyTurn());
    // m_MyWhiteBall equals m_MyTurn: the white ball is selected.
    EXPECT_EQ(cue->m_Target.Get(), rack->m_Balls[0].Get());
}

TEST_F(CaromTable, ProcNextTurnCameraAndFlags) {
    U_CameraSelector* cam = U_CameraSelector::S();
    using V = U_CameraSelector::VIEW;
    struct Case {
        bool network;
        V before, after;
        bool canShot;
    } cases[] = {
        {true, V::TOP, V::TOP, false},       // a started match keeps the top view
        {true, V::CAM_AUTO, V::REAL, false}, // and leaves the automatic view for the real one
        {true, V::CAM_3, V::REAL, false},
        {false, V::TOP, V::TOP, true}, // practice: the stroke is ready again
        {false, V::CAM_AUTO, V::REAL, true},
    };
    for (const Case& c : cases) {
        // Both flags are set together, so the network cases are matches that are under way and the
        // others are plain practice.
        state->m_NetworkGamePlaying = state->m_MatchStart = c.network;
        state->m_SingleGame = !c.network;
        // Stroke flags start cleared and the replay flag set, the opposite of what ProcNextTurn
        // should leave, so each expectation below needs a real change.
        state->m_CanShot = state->m_StrokeReady = false;
        state->m_BallRecReplay = true;
        cam->Select(c.before, false);
        state->ProcNextTurn();
        EXPECT_EQ(cam->m_View, c.after);
        EXPECT_TRUE(state->m_StrokeReady);
        EXPECT_FALSE(state->m_BallRecReplay);
        // In a match the stroke is made ready but m_CanShot stays false; in practice, ProcNextTurn
        // sets both.
        EXPECT_EQ(state->m_CanShot, c.canShot);
        // The stored index is compared only where a match really left its view; the other cases
        // make no claim about it.
        if (c.network && c.before != c.after) {
            EXPECT_EQ(cam->m_oIdx, static_cast<int>(V::REAL));
        }
    }
}

TEST_F(CaromTable, BackKeyOpensTheInGameMenuUnlessAStrokeIsDragged) {
    U_Popup_Menu* menu = U_Popup_Menu::S();
    ASSERT_NE(menu, nullptr);
    d.headless().PressKey(KeyCode::Escape);
    d.Frames(1);
    d.headless().ReleaseKey(KeyCode::Escape);
    EXPECT_TRUE(menu->m_Show);
    d.headless().PressKey(KeyCode::Escape); // the menu's own step hides it again
    d.Frames(1);
    d.headless().ReleaseKey(KeyCode::Escape);
    d.Frames(1);
    EXPECT_FALSE(menu->m_Show);

    // A pull of the power control in progress (the press held on it).
    U_HUD_Shot* power = U_HUD_Shot::S();
    ASSERT_NE(power, nullptr);
    Vector3 at = DS_Tools::GetUIWorldToScreenPoint(power->transform()->position());
    d.headless().PointerDown({at.x, at.y});
    d.Frames(1);
    ASSERT_TRUE(power->m_FirstIn);
    d.headless().PressKey(KeyCode::Escape);
    d.Frames(1);
    d.headless().ReleaseKey(KeyCode::Escape);
    EXPECT_FALSE(menu->m_Show);
}

TEST(U_State, LoadMapStoresTheGameTypeAndOpensTheTable) {
    practice_test::QuietLog quiet;
    World world;
    Headless h(world);
    // LoadMap opens GAME_BASE by name, so the scenes must be registered first.
    RegisterGameScenes(world);
    U_State* s = CreateStateHolder(world)->GetComponent<U_State>();
    U_Photon* photon = U_Photon::S();
    photon->m_GameType.SetGameType(GameType::PRACTICE_KOR_MEDIUM_BALL4);
    int hook = world.AddFrameHook([s] { s->LoadMap(GameType::NONE); }); // inside a frame, as the menus do
    h.Frame(1.0f / 60);
    // Left in place, the hook would ask for the map again on each later frame.
    world.RemoveFrameHook(hook);
    EXPECT_EQ(photon->m_GameType.GetGameType(), GameType::PRACTICE_KOR_MEDIUM_BALL4) << "NONE keeps the type";
    EXPECT_EQ(s->m_LastGameType, GameType::PRACTICE_KOR_MEDIUM_BALL4);
    EXPECT_EQ(world.ActiveSceneName(), "GAME_BASE");
    // The first frame only brings in the table scene; the rack exists after the map of the stored
    // type has been loaded in the following frames.
    h.Frames(3, 1.0f / 60);
    ASSERT_TRUE(T_BallPosition::HasInstance());
    EXPECT_TRUE(T_BallPosition::IsBall4()) << "the table scene loads the map of the stored type";
}

// A table map opened by itself opens the table scene and starts a practice game on that map.
TEST(U_State, TableSceneOpenedDirectlyStartsAPracticeGame) {
    struct Case {
        GameType type;
        T_BallPosition::GameType rack;
        size_t balls;
    } cases[] = {
        {GameType::PRACTICE_WORLD_LARGE_CUSHION3, T_BallPosition::GameType::Cushion3, 3},
        {GameType::PRACTICE_KOR_MEDIUM_BALL4, T_BallPosition::GameType::Ball4, 4},
        {GameType::PRACTICE_BALL8, T_BallPosition::GameType::Ball8, 16},
    };
    // Each pass owns its driver, so one game is gone before the next type starts.
    for (const Case& c : cases) {
        practice_test::QuietLog quiet;
        PracticeDriver d(PracticeDriver::Options::For(c.type));
        ASSERT_TRUE(d.Start()) << d.error();
        U_State* s = d.state();
        EXPECT_EQ(d.world().ActiveSceneName(), "GAME_BASE");
        EXPECT_EQ(U_Photon::S()->m_GameType.GetGameType(), c.type);
        EXPECT_EQ(T_BallPosition::S()->m_GameType, c.rack);
        EXPECT_EQ(T_BallPosition::S()->m_Balls.size(), c.balls);
        EXPECT_TRUE(s->IsSingleGame());
        // In practice the player can shoot at once: the turn is already acted upon and no ready
        // step is left to wait for.
        EXPECT_TRUE(s->m_CanShot && s->m_StrokeReady && s->IsMyTurn());
    }
}

TEST(U_State, UserLogoutWaitsForTheConnectionThenClearsTheSignIn) {
    practice_test::QuietLog quiet;
    World world;
    Headless h(world);
    world.RegisterScene("main", [](World& w) { CreateStateHolder(w); });
    world.RegisterScene("logo", [](World& w) { CreateStateHolder(w); });
    world.LoadScene("main");
    U_State* s = U_State::S();
    bool signedIn = true;
    // The pending sign-out asks this hook, so the test decides through signedIn when the
    // connection counts as closed.
    NoticeHooks::Get().isLoggedIn = [&] { return signedIn; };
    U_State::SetAutoLogin("GUEST");

    s->UserLogout();
    EXPECT_TRUE(s->IsLoggingOut());
    s->UserLogout(); // a second call while one is pending is ignored
    // The stored choice is also still there while it waits: it is cleared when the sign-out
    // completes, not when it is requested.
    h.Frames(5, 1.0f / 60);
    EXPECT_EQ(world.ActiveSceneName(), "main") << "still signed in: it waits";
    EXPECT_EQ(U_State::GetAutoLogin(), "GUEST");
    signedIn = false;
    h.Frames(2, 1.0f / 60);
    EXPECT_EQ(world.ActiveSceneName(), "logo");
    EXPECT_EQ(U_State::GetAutoLogin(), "");
    // Read through the old pointer, since the state's holder survives the change to the start
    // scene.
    EXPECT_FALSE(s->IsLoggingOut());

    // In the start scene the stored choice stays when asked to.
    U_State::SetAutoLogin("GOOGLE");
    // The account already counts as signed out and the start scene is active, so this second
    // sign-out has nothing to wait for; the flag alone decides whether the stored choice is
    // cleared.
    s->m_DontResetAutoLogin = true;
    s->UserLogout();
    h.Frames(2, 1.0f / 60);
    EXPECT_EQ(U_State::GetAutoLogin(), "GOOGLE");
    EXPECT_EQ(world.ActiveSceneName(), "logo");
}

TEST(U_State, BackKeyOutsideTheTableShowsTheExitPopup) {
    practice_test::QuietLog quiet;
    World world;
    Headless h(world);
    RegisterGameScenes(world);
    // No table is open in this scene, so Escape leads to the exit popup instead of the in-game
    // menu.
    world.LoadScene("main");
    U_Popup_Exit* exit = U_Popup_Exit::S();
    ASSERT_NE(exit, nullptr);
    h.PressKey(KeyCode::Escape);
    h.Frame(1.0f / 60);
    h.ReleaseKey(KeyCode::Escape);
    EXPECT_TRUE(exit->m_Show);
}
