#pragma once
// The start scene's controller: it fetches the server-information document, refuses an
// outdated build or a server under maintenance, offers the three ways in (the platform
// account, a guest account bound to this device, offline practice), repeats the last
// successful choice on the next start, and shows progress in one status line.
//
// It works without a screen: the buttons, the labels and the "Test" group are looked up by
// name under its object when it wakes, and whatever is missing is skipped, so tests and bots
// drive it through the Clicked_ handlers alone.
//
// One sign-in at a time: while the platform or the guest sign-in runs, the two sign-in
// buttons are transparent and take no taps, and a Clicked_GLogin or Clicked_Guest that still
// comes (a tap in the same frame, code) is ignored.

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextureWidget.h"
#include "engine/web/WebClient.h"
#include "game/base/Singletons.h"
#include "game/online/records/J_ServerInfo.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class U_LogoScene : public L_SingletonNULL<U_LogoScene> {
public:
    // ---- scene data ----
    std::string m_URL = "/serverinfo"; // path of the document on the multiplayer host
    eng::Ref<eng::GameObject> m_GRAC;  // the age-rating mark, kept for a Korean system
    eng::Ref<eng::Label> m_Msg;        // the status line ("Msg" under this object)
    eng::Ref<eng::Label> m_UpdateInfoMessage;
    eng::Ref<eng::Label> m_LoginLabel; // caption of the platform button
    eng::Ref<eng::TextureWidget> m_LoginUITexture;
    std::array<std::shared_ptr<eng::Texture>, 2> m_LoginTextures{}; // Android, iOS
    // The web client the document is fetched with; a native one is made at creation when none
    // was given (tests hand in their own transport).
    std::unique_ptr<eng::WebClient> m_Web{};

    // The last document read, or none.
    std::optional<J_ServerInfo> m_ServerInfo{};

    // ---- buttons ----
    void Clicked_GLogin();
    void Clicked_Guest();
    void Clicked_OfflineMode();
    void Clicked_LocalReal();
    void ShowLoginButtons();
    // A platform or guest sign-in is running.
    bool IsSigningIn() const { return IsRunning(ieSignIn); }

    // The server-information check with its messages: true when sign-in must not go on.
    bool CheckServerInfo();
    // The document's first fetch has finished (with or without a document).
    bool IsServerInfoLoaded() const { return m_LoadSeverInfo; }
    // The document's address: the multiplayer host's web origin followed by m_URL.
    std::string ServerInfoAddress() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void HideLoginButtons();
    // Alpha 1 and taps taken, or alpha 0 and no taps.
    void ShowButton(eng::GameObject* Button, bool Shown);
    // Starts a sign-in task unless one is running.
    void StartSignIn(eng::Task SignIn);
    void Login();
    eng::Task IE_Start();
    eng::Task IE_LoadServerInfo();
    eng::Task IE_GLogin();
    eng::Task IE_Guest();
    eng::Task IE_OfflineMode();
    // Waits up to 5 s for the lobby; true when it was joined (then "LOGIN" is stored and the
    // main menu loads).
    eng::Task WaitForLobby(bool& Joined);
    // After the game-server sign-in: the lobby joined, or the buttons back and signed out (with
    // "LOGINFAILED" for a second when no error says why).
    eng::Task IE_AfterLogin(bool ButtonsFirst);
    // Until the connection a failed sign-in leaves is closed (at most a few real seconds).
    eng::Task WaitForSignOut();

    bool m_LoadSeverInfo = false;
    bool m_DebugSkipServerInfo = false;
    eng::TaskId ieOfflineMode;
    eng::TaskId ieSignIn; // the running IE_GLogin or IE_Guest
    eng::Ref<eng::GameObject> m_BtnGLogin;
    eng::Ref<eng::GameObject> m_BtnGuest;
    eng::Ref<eng::GameObject> m_BtnOffline;
    eng::Ref<eng::GameObject> m_Test;
    eng::WebRequestPtr m_Request{};
    int m_PollHook = 0;
};
