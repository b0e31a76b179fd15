#include "game/netplay/U_LogoScene.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widget.h"
#include "game/menus/NoticeHooks.h"
#include "game/menus/U_Popup_Message.h"
#include "game/menus/U_Popup_Wait.h"
#include "game/netplay/ServerInfoCheck.h"
#include "game/online/GPhotonManager.h"
#include "game/online/US_Settings.h"
#include "game/online/U_Photon.h"
#include "game/state/U_State.h"
#include "game/util/PlatformServices.h"

#include <chrono>
#include <cstdlib>

namespace {

constexpr float kPlatformSignInLimit = 10.0f; // game seconds for the platform sign-in
constexpr float kLobbyLimit = 5.0f;           // game seconds from Login to the lobby
constexpr float kOfflineAdvertLimit = 5.0f;   // real seconds for the advert before practice
// Real seconds a failed sign-in waits for its connection to close: a little above the
// connection manager's own limit for the close.
constexpr float kSignOutLimit = 6.0f;

constexpr bool IsAndroid() {
    return eng::AppSettings::platform() == eng::RuntimePlatform::Android;
}
constexpr bool IsIOS() {
    return eng::AppSettings::platform() == eng::RuntimePlatform::IPhonePlayer;
}

bool SystemIsKorean() {
    const char* env = std::getenv("LC_ALL");
    if (!env || !*env) env = std::getenv("LANG");
    return env && std::string_view(env).rfind("ko", 0) == 0;
}

const char* LoginName(U_State::LOGIN kind) {
    switch (kind) {
    case U_State::LOGIN::GUEST:
        return "GUEST";
    case U_State::LOGIN::GOOGLE:
        return "GOOGLE";
    case U_State::LOGIN::iOS:
        return "iOS";
    }
    return "GUEST";
}

bool SignedIn() {
    const GPhotonManager* m = GPhotonManager::S();
    return m && m->m_OnJoinedLobby != GPhotonManager::STATE::FAILED && m->m_Logined;
}

void SignOut() {
    if (U_State* state = U_State::S()) state->UserLogout();
}

void SetNetMsg(std::string_view key) {
    if (U_State* state = U_State::S()) state->m_NetMsg = eng::Localization::Get(key);
}

} // namespace

// ---- creation ----

void U_LogoScene::Awake() {
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    L_SingletonNULL::Awake();
    eng::GameObject* self = gameObject();
    m_BtnGLogin = self->Find("btn_glogin");
    m_BtnGuest = self->Find("btn_guest");
    m_BtnOffline = self->Find("btn_OfflineMode");
    m_Test = self->Find("Test");
    if (!m_Msg)
        if (eng::GameObject* msg = self->Find("Msg")) m_Msg = msg->GetComponent<eng::Label>();
    if (!m_Web) m_Web = std::make_unique<eng::WebClient>();
    // Answers arrive during the frame's hooks, after the Update calls and before tasks resume.
    m_PollHook = self->world().AddFrameHook([this] { m_Web->Poll(); });
    U_State::PlatformHooks::Get().showLoginButtons = [] {
        if (U_LogoScene* logo = U_LogoScene::S()) logo->ShowLoginButtons();
    };
    HideLoginButtons();
}

void U_LogoScene::Start() {
    if (m_WillDestroy) return;
    StartCoroutine(IE_Start());
}

void U_LogoScene::OnDestroy() {
    if (!m_WillDestroy) {
        if (m_Request) m_Request->Cancel();
        if (m_PollHook) gameObject()->world().RemoveFrameHook(m_PollHook);
        m_PollHook = 0;
        U_State::PlatformHooks::Get().showLoginButtons = nullptr;
    }
    L_SingletonNULL::OnDestroy();
}

// ---- the buttons ----

void U_LogoScene::ShowButton(eng::GameObject* Button, bool Shown) {
    if (!Button) return;
    for (eng::Widget* w : Button->GetComponentsInChildren<eng::Widget>(true))
        w->SetAlpha(Shown ? 1.0f : 0.0f);
    // A transparent button takes no taps either.
    for (eng::Button* b : Button->GetComponentsInChildren<eng::Button>(true))
        b->SetState(Shown);
}

void U_LogoScene::HideLoginButtons() {
    ShowButton(m_BtnGLogin.Get(), false);
    ShowButton(m_BtnGuest.Get(), false);
    if (m_BtnOffline) m_BtnOffline->SetActive(false);
}

void U_LogoScene::ShowLoginButtons() {
    if (U_Popup_Wait* wait = U_Popup_Wait::S()) wait->Hide();
    ShowButton(m_BtnGLogin.Get(), true);
    ShowButton(m_BtnGuest.Get(), true);
    if (m_BtnOffline) m_BtnOffline->SetActive(true);
    if (U_State* state = U_State::S()) state->m_NetMsg.clear();
}

void U_LogoScene::StartSignIn(eng::Task SignIn) {
    if (IsSigningIn()) {
        eng::Log::Info("U_LogoScene: a sign-in is running; the second one is ignored");
        return;
    }
    if (U_State* state = U_State::S()) state->m_IMEI = true;
    ieSignIn = StartCoroutine(std::move(SignIn));
}

void U_LogoScene::Clicked_GLogin() {
    StartSignIn(IE_GLogin());
}

void U_LogoScene::Clicked_Guest() {
    StartSignIn(IE_Guest());
}

void U_LogoScene::Clicked_LocalReal() {
    eng::GameObject* toggle = m_Test ? m_Test->Find("btn_local") : nullptr;
    eng::Toggle* t = toggle ? toggle->GetComponent<eng::Toggle>() : nullptr;
    if (U_State* state = U_State::S(); state && t) state->LocalServer(t->value());
}

void U_LogoScene::Clicked_OfflineMode() {
    if (!ieOfflineMode) ieOfflineMode = StartCoroutine(IE_OfflineMode());
}

// ---- the server information ----

std::string U_LogoScene::ServerInfoAddress() const {
    std::string origin;
    if (const U_Photon* photon = U_Photon::S()) origin = photon->WebAddress();
    if (origin.empty()) {
        const U_State* state = U_State::S();
        origin = "http://" + US_Settings::S().ServerHost(state && state->LocalServer());
    }
    return origin + m_URL;
}

bool U_LogoScene::CheckServerInfo() {
    const ServerInfoVerdict verdict = ::CheckServerInfo(
        m_ServerInfo ? &*m_ServerInfo : nullptr, US_Settings::S().m_VersionCode, m_DebugSkipServerInfo);
    switch (verdict) {
    case ServerInfoVerdict::PROCEED:
        return false;
    case ServerInfoVerdict::MAINTENANCE:
        SignOut();
        if (U_Popup_Message* box = U_Popup_Message::S())
            box->Show("NETMSG_SERVER_MAINTENANCE", "NETMSG_MAINTENANCE_TIME",
                      MaintenanceWindowText(*m_ServerInfo));
        return true;
    case ServerInfoVerdict::OLD_VERSION:
        if (U_State* state = U_State::S()) state->m_OldVersion = true;
        return true;
    }
    return true;
}

eng::Task U_LogoScene::IE_LoadServerInfo() {
    const std::string address = ServerInfoAddress();
    if (eng::AppSettings::isDebugBuild()) eng::Log::Warning("ServerInfo : " + address);
    m_ServerInfo.reset();
    for (;;) {
        m_Request = m_Web->Get({.url = address, .timeoutSeconds = 3});
        co_await eng::WaitUntil([this] { return m_Request->IsDone(); });
        const eng::WebResponse& answer = m_Request->Response();
        // An empty or unreadable document means none; a failed request keeps what we had.
        if (answer.Succeeded())
            m_ServerInfo = answer.m_Body.empty() ? std::nullopt : J_ServerInfo::FromJSON(answer.m_Body);
        m_Request.reset();
        m_LoadSeverInfo = true;
        co_await eng::WaitForSeconds(5.0f);
    }
}

// ---- the start ----

eng::Task U_LogoScene::IE_Start() {
    U_State* state = U_State::S();
    if (U_Photon* photon = U_Photon::S()) {
        photon->m_GameID.clear();
        photon->m_UserInfo.Nickname.clear();
        photon->m_Nickname.clear();
        photon->m_PlatformLogined = false;
        photon->m_ServerMaintenance.StartDate.clear();
    }
    if (state) {
        state->m_FirstShowMainmenu = true;
        state->m_OfflineMode = false;
        state->m_ShowInterstialAD = false;
        state->m_LastGameType = GameType::NONE;
    }
    SetNetMsg("CONNECTING");

    if (m_LoginLabel) {
        if (IsAndroid()) m_LoginLabel->SetText(eng::Localization::Get("LOGIN_GOOGLE"));
        if (IsIOS()) m_LoginLabel->SetText(eng::Localization::Get("LOGIN_IOS"));
    }
    if (m_LoginUITexture) {
        if (IsAndroid()) m_LoginUITexture->mainTexture = m_LoginTextures[0];
        if (IsIOS()) m_LoginUITexture->mainTexture = m_LoginTextures[1];
    }
    if (m_Msg && state) m_Msg->SetText(state->m_NetMsg);
    if (m_UpdateInfoMessage) m_UpdateInfoMessage->SetEnabled(false);
    if (m_GRAC && !SystemIsKorean()) gameObject()->world().Destroy(m_GRAC.Get());

    if (eng::AppSettings::isDebugBuild()) {
        eng::GameObject* toggle = m_Test ? m_Test->Find("btn_local") : nullptr;
        if (eng::Toggle* t = toggle ? toggle->GetComponent<eng::Toggle>() : nullptr; t && state)
            if (t->value() == state->LocalServer()) t->Set(!state->LocalServer());
    } else if (m_Test) {
        gameObject()->world().Destroy(m_Test.Get());
    }

    StartCoroutine(IE_LoadServerInfo());
    if (!m_DebugSkipServerInfo) co_await eng::WaitUntil([this] { return m_LoadSeverInfo; });
    // For its messages only: each sign-in runs the check again and stops there.
    CheckServerInfo();

    if (!IsAndroid() && !IsIOS()) {
        U_State::RemoveAutoLogin();
        ShowLoginButtons();
        co_return;
    }
    const std::string last = U_State::GetAutoLogin();
    U_State::RemoveAutoLogin(); // a success stores it again
    if (last == "GOOGLE" || last == "iOS" || last == "GUEST") {
        HideLoginButtons();
        co_await eng::WaitForSeconds(1.0f);
        if (last == "GUEST")
            Clicked_Guest();
        else
            Clicked_GLogin();
    } else {
        ShowLoginButtons();
    }
}

// Each frame after all updates: the status line, and the new-version notice.
void U_LogoScene::LateUpdate() {
    if (m_WillDestroy) return;
    U_State* state = U_State::S();
    if (!state) return;
    if (m_Msg && m_Msg->text() != state->m_NetMsg) m_Msg->SetText(state->m_NetMsg);
    if (!state->m_OldVersion) return;
    state->m_OldVersion = false;
    U_Popup_Message* box = U_Popup_Message::S();
    if (!box) {
        eng::Log::Warning("U_LogoScene: this build is outdated (NETMSG_OLDVERSION)");
        return;
    }
    box->Show("NOTICE", "NETMSG_OLDVERSION");
    // The store page of the platform: a forced update's own addresses are the store's too.
    box->Closed = [] { NoticeHooks::Get().OpenStorePage(); };
}

// ---- signing in ----

void U_LogoScene::Login() {
    U_State* state = U_State::S();
    U_Photon* photon = U_Photon::S();
    if (!state) return;
    bool sent = false;
    if (photon) {
        switch (state->m_LoginType) {
        case U_State::LOGIN::GUEST:
            sent = photon->Login(
                U_State::MakeGameID(U_State::GAMEID_TYPE::GUEST, state->deviceUniqueIdentifier()), "");
            break;
        case U_State::LOGIN::GOOGLE:
        case U_State::LOGIN::iOS:
            sent = photon->Login(photon->m_GameID, photon->m_Nickname);
            break;
        }
    }
    if (!sent) state->m_ERROR = U_State::ERROR::SEND_LOGIN;
}

eng::Task U_LogoScene::WaitForLobby(bool& Joined) {
    const float start = eng::Time::time();
    Joined = false;
    for (;;) {
        if (SignedIn()) {
            if (U_State* state = U_State::S()) {
                U_State::SetAutoLogin(LoginName(state->m_LoginType));
                state->LoadLevel("main");
            }
            Joined = true;
            co_return;
        }
        const U_State* state = U_State::S();
        if (eng::Time::time() - start >= kLobbyLimit || !state || state->m_ERROR != U_State::ERROR::NONE)
            co_return;
        co_await eng::NextFrame();
    }
}

eng::Task U_LogoScene::IE_GLogin() {
    if (CheckServerInfo()) {
        ShowLoginButtons();
        co_return;
    }
    U_State* state = U_State::S();
    U_Photon* photon = U_Photon::S();
    if (!state || !photon) co_return;
    HideLoginButtons();
    photon->m_PlatformLogined = false;
    state->m_ERROR = U_State::ERROR::NONE;
    SetNetMsg(IsIOS() ? "NETMSG_GCLOGIN" : "NETMSG_GLOGIN");
    state->m_LoginType = U_State::LOGIN::GOOGLE;

    const auto asked = std::chrono::steady_clock::now();
    auto authenticate = [ref = eng::Ref<U_LogoScene>(this)] {
        PlatformServices::Get().Authenticate([ref](bool success) {
            U_Photon* p = U_Photon::S();
            if (!ref || !p) return;
            if (success) {
                eng::Log::Info("Authenticate successful");
                p->m_GameID = U_State::MakeGameIDfromSocialId();
                p->m_Nickname = PlatformServices::Get().LocalUserName();
                p->m_PlatformLogined = true;
                SetNetMsg(IsIOS() ? "NETMSG_GCLOGIN" : "NETMSG_GLOGINED");
                if (IsIOS()) eng::Log::Info("iOS Login : " + p->m_GameID);
            } else {
                eng::Log::Info("Authenticate failed");
                p->m_PlatformLogined = false;
            }
        });
    };
    if (IsAndroid()) {
        eng::Log::Info("Google Login");
        authenticate();
    } else if (IsIOS()) {
        eng::Log::Info("iOS Login");
        state->m_LoginType = U_State::LOGIN::iOS;
        authenticate();
    } else if (eng::AppSettings::isDebugBuild()) {
        photon->m_Nickname = "EMPTY";
        photon->m_PlatformLogined = true;
    }

    const float start = eng::Time::time();
    for (;;) {
        photon = U_Photon::S();
        state = U_State::S();
        if (!photon || !state) co_return;
        if (photon->m_PlatformLogined) break;
        if (eng::Time::time() - start >= kPlatformSignInLimit) {
            if (U_Popup_Message* box = U_Popup_Message::S()) {
                const std::string addition =
                    state->m_ERROR != U_State::ERROR::NONE
                        ? " : (" + std::to_string(static_cast<int>(state->m_ERROR)) + ")"
                        : std::string();
                box->Show("NOTICE", "LOGINFAILED", addition);
            }
            ShowLoginButtons();
            SignOut();
            co_return;
        }
        co_await eng::NextFrame();
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", took);
    eng::Log::Info(std::string("Platform Logined : ") + seconds);
    Login();

    co_await IE_AfterLogin(true);
}

eng::Task U_LogoScene::IE_AfterLogin(bool ButtonsFirst) {
    bool joined = false;
    co_await WaitForLobby(joined);
    if (joined) co_return;
    U_State* state = U_State::S();
    const bool failed = state && state->m_ERROR != U_State::ERROR::NONE;
    if (!failed) {
        SetNetMsg("LOGINFAILED");
        co_await eng::WaitForSeconds(1.0f);
    }
    // The platform sign-in shows the buttons first, the guest's signs out first.
    if (ButtonsFirst) ShowLoginButtons();
    SignOut();
    // The connection closes in the background. Until it has, a new Login would be refused
    // (SEND_LOGIN), so the sign-in ends only then: a tap meanwhile is ignored, not failed.
    co_await WaitForSignOut();
    if (!ButtonsFirst) ShowLoginButtons();
}

eng::Task U_LogoScene::WaitForSignOut() {
    const float end = eng::Time::realtimeSinceStartup() + kSignOutLimit;
    co_await eng::WaitUntil([end] {
        const GPhotonManager* m = GPhotonManager::S();
        return !m || m->IsDisconnected() || eng::Time::realtimeSinceStartup() >= end;
    });
}

eng::Task U_LogoScene::IE_Guest() {
    if (CheckServerInfo()) {
        ShowLoginButtons();
        co_return;
    }
    U_State* state = U_State::S();
    if (!state) co_return;
    HideLoginButtons();
    state->m_ERROR = U_State::ERROR::NONE;
    SetNetMsg("NETMSG_GUEST");
    state->m_LoginType = U_State::LOGIN::GUEST;
    Login();

    co_await IE_AfterLogin(false);
}

eng::Task U_LogoScene::IE_OfflineMode() {
    if (U_State* state = U_State::S()) {
        state->SetDefault();
        state->m_SingleGame = true;
        state->m_OfflineMode = true;
        state->m_NetworkGamePlaying = false;
    }
    co_await eng::NextFrame();
    auto done = std::make_shared<bool>(false);
    PlatformServices::Get().ShowVideoAD([done] { *done = true; });
    const float deadline = eng::Time::realtimeSinceStartup() + kOfflineAdvertLimit;
    for (;;) {
        if (*done) break;
        if (eng::Time::realtimeSinceStartup() > deadline) {
            ieOfflineMode = {};
            co_return;
        }
        co_await eng::NextFrame();
    }
    co_await eng::WaitForSeconds(1.0f);
    ieOfflineMode = {};
    if (U_Photon* photon = U_Photon::S()) photon->ResetInventory();
    if (U_State* state = U_State::S()) state->LoadMap(GameType::PRACTICE_WORLD_LARGE_CUSHION3);
}
