#include "game/state/U_State.h"
#include "game/state/Existing.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/storage/Settings.h"
#include "game/menus/DS_Localization.h"
#include "game/menus/NoticeHooks.h"
#include "game/menus/U_Popup_Exit.h"
#include "game/menus/U_Popup_Message.h"
#include "game/menus/U_Popup_ServerMaintenance.h"
#include "game/online/US_Settings.h"
#include "game/online/U_Photon.h"
#include "game/online/U_Settings.h"
#include "game/state/MatchLink.h"
#include "game/state/SessionTable.h"
#include "game/state/TableView.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

SessionTable& Table() {
    return SessionTable::Get();
}

// The device's language as the localization names it: a Korean or Japanese system starts in
// that language, every other in English.
std::string SystemLanguage() {
    // An LC_ALL that is unset or empty falls through to LANG. The tests below match prefixes, so
    // "ko_KR.UTF-8" gives Korean, and having neither variable gives English.
    const char* env = std::getenv("LC_ALL");
    if (!env || !*env) env = std::getenv("LANG");
    std::string lang = env ? env : "";
    if (lang.rfind("ko", 0) == 0) return "Korean";
    if (lang.rfind("ja", 0) == 0) return "Japanese";
    return "English";
}

} // namespace

U_State::PlatformHooks& U_State::PlatformHooks::Get() {
    // One set per World, kept while several worlds take turns (two tables in one test); per
    // thread, as the current world is (simulators on several threads share no map).
    static thread_local std::map<uint64_t, PlatformHooks> hooks;
    eng::World* w = eng::World::CurrentOrNull();
    return hooks[w ? w->id() : 0];
}

void U_State::Awake() {
    // Another instance registered first (one that is found before it wakes is this one).
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    L_SingletonNULL<U_State>::Awake();
    // The reset clears both turn flags and m_SingleGame, so it has to come before the lines that
    // set them.
    ResetAllVariables();
    m_oMyTurn = m_MyTurn = m_MyWhiteBall = true;
    m_AllwaysLookAtBall = false;

    const std::string& scene = eng::World::Current().ActiveSceneName();
    // A scene named exactly "GAME_BASE" skips this line and gets m_SingleGame from the test below,
    // but its m_CanShot stays false until a later step raises it.
    if (scene != "GAME_BASE") m_SingleGame = m_CanShot = true;
    LocalServer(false);
    // A table scene opened by itself starts as a practice game.
    if (scene.find("GAME_BASE") != std::string::npos) m_SingleGame = true;

    eng::Settings& settings = eng::Settings::User();
    std::string lang = settings.GetString("LANG", SystemLanguage());
    DS_Localization* loc = DS_Localization::S();
    loc->Select(lang);
    // A stored language wins over the system's. What is written back is the language the
    // localization reports after Select, not the one requested.
    settings.SetString("LANG", loc->GetCurrent());
    settings.Save();

    // The instance is looked up when the hook runs instead of being captured, so the hook does
    // nothing when there is none.
    NoticeHooks::Get().userLogout = [] {
        if (U_State* s = U_State::S()) s->UserLogout();
    };
}

void U_State::OnDestroy() {
    // The pending sign-out callback uses this object, so its subscription must end with it. A
    // duplicate returned early from Awake and skips this.
    if (!m_WillDestroy) m_Logout.Dispose();
    L_SingletonNULL<U_State>::OnDestroy();
}

// ---- properties and queries ----

std::string U_State::deviceUniqueIdentifier() const {
    PlatformHooks& hooks = PlatformHooks::Get();
    if (!m_IMEI) return hooks.deviceUniqueIdentifier ? hooks.deviceUniqueIdentifier() : std::string();
    std::string id = hooks.imeiDeviceIdentifier ? hooks.imeiDeviceIdentifier() : std::string();
    // The prefix is added even when the service gave no identifier, so the result on iOS is then
    // just "iOS_".
    if (eng::AppSettings::platform() == eng::RuntimePlatform::IPhonePlayer) id = "iOS_" + id;
    return id;
}

void U_State::LocalServer(bool value) {
    m_LocalServer = value;
    const std::string& host = US_Settings::S().ServerHost(value);
    if (U_Settings* settings = U_Settings::S()) settings->m_Host = host;
    if (eng::AppSettings::isDebugBuild())
        eng::Log::Warning((value ? "Test Server : " : "Real Server : ") + host);
}

bool U_State::IsGameScene() {
    return eng::World::Current().ActiveSceneName().find("GAME_BASE") != std::string::npos;
}
bool U_State::IsMainScene() {
    return eng::World::Current().ActiveSceneName().find("main") != std::string::npos;
}
bool U_State::IsLogoScene() {
    return eng::World::Current().ActiveSceneName().find("logo") != std::string::npos;
}

std::string U_State::GetAutoLogin() {
    return eng::Settings::User().GetString("LOGIN", "");
}

void U_State::SetAutoLogin(std::string_view LoginType) {
    eng::Settings::User().SetString("LOGIN", LoginType);
    eng::Settings::User().Save();
}

void U_State::RemoveAutoLogin() {
    eng::Settings::User().Delete("LOGIN");
    eng::Settings::User().Save();
}

// Puts the account type before the id so that equal ids from different services stay distinct:
// GOOGLEPLAY with "42" gives "GooglePlay_42", while GUEST leaves "42" unchanged.
std::string U_State::MakeGameID(GAMEID_TYPE IdType, std::string_view ID) {
    const char* prefix = "";
    switch (IdType) {
    case GAMEID_TYPE::GOOGLEPLAY:
        prefix = "GooglePlay_";
        break;
    case GAMEID_TYPE::GAMECENTER:
        prefix = "GameCenter_";
        break;
    case GAMEID_TYPE::GUEST:
        prefix = "";
        break;
    case GAMEID_TYPE::TEST_GOOGLEPLAY:
        prefix = "TGOOGLE_";
        break;
    case GAMEID_TYPE::TEST_GUEST:
        prefix = "TGUEST_";
        break;
    }
    return prefix + std::string(ID);
}

// With no hook installed, Android and iOS still return the bare prefix, such as "GooglePlay_";
// other platforms return an empty string.
std::string U_State::MakeGameIDfromSocialId() {
    PlatformHooks& hooks = PlatformHooks::Get();
    switch (eng::AppSettings::platform()) {
    case eng::RuntimePlatform::Android:
        return MakeGameID(GAMEID_TYPE::GOOGLEPLAY, hooks.socialUserId ? hooks.socialUserId() : std::string());
    case eng::RuntimePlatform::IPhonePlayer:
        return MakeGameID(GAMEID_TYPE::GAMECENTER,
                          hooks.storedPlayerId ? hooks.storedPlayerId() : std::string());
    default:
        return {};
    }
}

// Three-cushion needs 10 points, or 5 in a friendly match. Four-ball needs 10 either way, and
// other types, or no online client, give 5.
int U_State::GetWinPoint(bool IsFriendly) {
    U_Photon* photon = U_Photon::S();
    if (!photon) return 5;
    if (photon->m_GameType.Is3Cushion()) return IsFriendly ? 5 : 10;
    if (photon->m_GameType.IsBall4()) return 10;
    return 5;
}

// ---- operations ----

void U_State::SetDefault() {
    m_NetworkGamePlaying = m_oMyTurn = m_MyTurn = m_CanShot = m_SingleGame = false;
}

// The two turn flags are set apart on purpose: the next LateUpdate sees a turn change and selects
// the white ball, unless a match has started. m_SingleGame is left to the caller.
void U_State::SingleGame() {
    m_oMyTurn = false;
    m_MyTurn = m_MyWhiteBall = m_CanShot = true;
}

void U_State::ResetAllVariables() {
    m_OfflineMode = m_NetworkGamePlaying = m_MatchStart = m_MyTurn = m_oMyTurn = false;
    m_StrokeReady = m_CanShot = m_DontShowShotTimeoutToast = m_RankingMatch = m_SingleGame = false;
    m_BallRecReplay = m_BallMove = m_FineTune = m_EqualizingInning = m_PenaltyShots = m_ReadyBallReplay =
        m_WaitLastBallPosition = false;
    m_MyWhiteBall = true;
    m_Ball4_Point = 0;
    m_MyPoints = 0;
    m_Ball4_Throw = BALL4_THROW::NONE;
    Table().ResetRules();
}

void U_State::LoadLevel(std::string_view SceneName) {
    eng::World::Current().LoadScene(SceneName);
}

void U_State::LoadMap(GameType Type) {
    U_Photon* photon = U_Photon::S();
    if (photon && Type != GameType::NONE) {
        // A practice table gets the single-game set-up (win point and the rest) with its type.
        if (static_cast<int>(Type) >= static_cast<int>(GameType::PRACTICE_WORLD_LARGE_CUSHION3))
            photon->m_GameType.SetSingle();
        photon->m_GameType.SetGameType(Type);
    }
    // Read back from the client, so with NONE it records the type that was already set there.
    m_LastGameType = photon ? photon->m_GameType.GetGameType() : Type;
    LoadLevel("GAME_BASE");
}

void U_State::SelectBall(bool WhiteBall) {
    if (!Table().HasBall(WhiteBall)) return;
    // Marks the turn as acted upon, so LateUpdate does not select the ball a second time.
    m_oMyTurn = m_MyTurn;
    Table().SelectBall(WhiteBall, m_MyTurn || m_SingleGame);
}

void U_State::ProcNextTurn() {
    m_StrokeReady = true;
    m_BallRecReplay = false;
    if (m_SingleGame) m_CanShot = true;
    // Searching for an opponent still counts as practice, because m_NetworkGamePlaying is then
    // true but m_MatchStart is false.
    const bool practice = !(m_NetworkGamePlaying && m_MatchStart);
    // The comparison below picks the striker's ball: a yellow-ball player gets false (yellow) on
    // their own turn and true (white) on the opponent's.
    if (practice) {
        if (Table().IsBall8())
            Table().StartRuleStep();
        else
            SelectBall(m_MyWhiteBall == m_MyTurn);
    }
    Table().ViewAfterTurn(practice);
}

void U_State::Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow, uint8_t FirstHitBallNumber,
                   eng::Vector3 FirstHitNormal, eng::Vector3 FirstHitPoint) {
    m_ReadyBallReplay = true;
    U_Photon* photon = U_Photon::S();
    // The replay waits m_BallSync seconds, or 0.8 without an online client.
    Table().ReplayStroke(Angle, Spin, Power, CutFollow, FirstHitBallNumber, FirstHitNormal, FirstHitPoint,
                         photon ? photon->m_BallSync : 0.8f);
}

void U_State::RestoreBallPosition() {
    Table().RealViewUnlessTop();
    Table().ShowCue();
    m_StrokeReady = m_CanShot = true;
    Table().RestoreTable();
    // A paused game would leave the restored table frozen; time scales other than 0 are kept.
    if (eng::Time::timeScale() == 0) eng::Time::SetTimeScale(1);
}

void U_State::RestartGame() {
    // ToggleFineTune flips the flag, so it is called just when fine aiming is on, and before
    // ResetAllVariables clears the flag without telling the HUD.
    if (m_FineTune) TableView::Get().ToggleFineTune();
    Table().RealViewUnlessTop();
    Table().ClearRecorder();
    // During a network session, which includes the search for an opponent, the full reset would
    // drop m_NetworkGamePlaying, so just the rule state is cleared.
    if (m_NetworkGamePlaying)
        Table().ResetRules();
    else
        ResetAllVariables();
    Table().ShowCue();
    m_StrokeReady = m_CanShot = m_MyTurn = m_SingleGame = true;
    Table().RestartTable();
}

void U_State::Rematch(bool Join) {
    if (!m_NetworkGamePlaying || !IsGameScene()) return;
    // One search at a time: a second one would reconnect under the first and join twice.
    if (m_IE_Rematch) StopCoroutine(m_IE_Rematch);
    m_IE_Rematch = StartCoroutine(IE_Rematch(Join));
}

eng::Task U_State::IE_Rematch(bool Join) {
    // Remembers whether the result popup was showing; the table is reset further down only in that
    // case.
    const bool bReset = Table().HideResultPopup();
    Table().ShowWaiting();
    TableView::Get().SetMatchingMode(bReset);
    // Back to the master server from the table, then wait for the lobby.
    co_await MatchLink::Get().ConnectToMasterServer(true);
    co_await eng::WaitUntil(
        [] { return NoticeHooks::Get().IsLoggedIn() || MatchLink::Get().IsLobbyJoinFailed(); });
    // The player may have left the table during the waits, and joining a room from another scene
    // must not happen.
    if (!IsGameScene()) {
        eng::Log::Warning("End U_State.IE_Rematch : Cancel");
        m_IE_Rematch = {};
        co_return;
    }
    const bool onMaster = MatchLink::Get().IsOnMasterServer();
    if (onMaster && bReset) {
        Table().HideResultPopup();
        ResetAllVariables();
        m_RankingMatch = false;
        // The player can practise while waiting for the next opponent.
        m_SingleGame = m_MyTurn = m_StrokeReady = m_CanShot = true;
        Table().ShowCueAndModel();
        SelectBall(true);
    }
    // Set after the reset above, which would clear it. With m_MatchStart false, the turn steps
    // keep treating the table as practice until the match starts.
    m_NetworkGamePlaying = true;
    m_MatchStart = false;
    if (Join)
        MatchLink::Get().JoinRandomRoom();
    else
        MatchLink::Get().CreateRoom(2);
    m_IE_Rematch = {};
}

void U_State::UserLogout() {
    // A second request while the first still waits would start another subscription, so it is
    // ignored.
    if (IsLoggingOut()) return;
    MatchLink::Get().Logout();
    if (auto& disconnect = PlatformHooks::Get().disconnectPlatform) disconnect();
    // Checks each frame until the connection reports signed out, then acts once.
    m_Logout = eng::rx::EveryUpdate()
                   .Where([](int64_t) { return !NoticeHooks::Get().IsLoggedIn(); })
                   .First()
                   .Subscribe([this](int64_t) {
                       // Ends the waiting state, so IsLoggingOut turns false and a later sign-out
                       // can start.
                       m_Logout.Dispose();
                       if (IsLogoScene()) {
                           // On the start scene this flag keeps both the stored sign-in and the
                           // current buttons; in other scenes the stored sign-in is removed
                           // regardless.
                           if (!m_DontResetAutoLogin) {
                               RemoveAutoLogin();
                               if (auto& show = PlatformHooks::Get().showLoginButtons) show();
                           }
                       } else {
                           RemoveAutoLogin();
                           LoadLevel("logo");
                       }
                   });
}

// ---- each frame ----

void U_State::LateUpdate() {
    if (m_WillDestroy) return;
    if (m_MyTurn != m_oMyTurn) {
        m_oMyTurn = m_MyTurn;
        // In a started match the turn change is recorded but no ball is selected here.
        if (!m_MatchStart) SelectBall(m_MyWhiteBall == m_MyTurn);
    }
    CheckBackKey();
    CheckMaintenance();
}

void U_State::CheckBackKey() {
    if (!eng::Input::GetKeyDown(eng::KeyCode::Escape)) return;
    if (IsGameScene()) {
        const bool playing = (m_NetworkGamePlaying && m_MatchStart) || m_SingleGame;
        if (playing) Table().ShowMenuOnBack();
        // Returns even when no game is running, so the exit popup does not open over the table
        // scene.
        return;
    }
    U_Popup_Message* message = U_Popup_Message::S();
    if (message && message->m_Show) return;
    if (U_Popup_Exit* exit = U_Popup_Exit::S()) exit->Show();
}

void U_State::CheckMaintenance() {
    // The maintenance record lives in the online client's lobby half.
    const J_ServerMaintenance& maintenance = MatchLink::Get().ServerMaintenance();
    // Runs every frame, so the m_Show test keeps a popup that is already open from being shown
    // again.
    if (!maintenance.StartDate.empty())
        if (U_Popup_ServerMaintenance* popup = U_Popup_ServerMaintenance::S(); popup && !popup->m_Show)
            popup->Show(maintenance);
}
