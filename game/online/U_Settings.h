#pragma once
// The remote settings: a small JSON document (J_Settings) fetched from the game's web server on
// the multiplayer host and refreshed while the game runs. It tunes banners, room waits, the
// account-migration offer and the physics step without a new build; every getter has a built-in
// default for when there is no document (unreachable host, bad text). A scene singleton that may
// be missing: callers ask U_Settings::S() and fall back to the defaults when it is none.

#include <memory>
#include <optional>
#include <string>

#include "engine/web/WebClient.h"
#include "game/base/Singletons.h"
#include "game/online/records/J_Settings.h"

class U_Settings : public L_SingletonNULL<U_Settings> {
public:
    // Scene data.
    std::string m_URL = "/settings";             // path of the document on the multiplayer host
    bool m_Debug_Stop_GetFixedDeltaTime = false; // keep whatever physics step the engine has
    // Host of the multiplayer service (host[:port]); empty: the build's live server. Whoever
    // selects the test server sets it.
    std::string m_Host{};
    // The web client the document is fetched with; a native one is made at creation when none
    // was given (tests hand in their own transport).
    std::unique_ptr<eng::WebClient> m_Web{};

    // The held document, or none.
    std::optional<J_Settings> m_Info{};

    int GetBanner_Type() const;     // 1 without document; below 2 reads as 1
    int GetBanner_Free() const;     // 1 without document; below 2 reads as 1
    int GetBanner_Friendly() const; // 0 without document; negative reads as 0
    int GetBanner_Ranking() const;  // 0 without document; negative reads as 0
    // Room waits, seconds; 0 or less reads as the default.
    float GetRoomWaitMin() const;        // 2
    float GetRoomWaitMax() const;        // 4
    float GetRoomWaitMin2() const;       // 10
    float GetRoomWaitMax2() const;       // 15
    float GetRoomWaitMinPrivate() const; // 1
    float GetRoomWaitMaxPrivate() const; // 3
    bool GetMigration() const;           // false without document
    int GetAnayliticsSecond() const;     // 60; 0 or less reads as 60

    // Whether a newer bundle is out: this build's bundle version is below the document's (the
    // iOS one on iOS). False without document.
    bool IsOldVersion() const;
    bool IsOldVersion(int buildBundleVersion, bool iOS) const;

    // The physics step for the table's precision index (0 high, other low), seconds. A held
    // document's steps of 0.002 or less are raised to 0.002 in the document itself.
    float GetFixedDeltaTime(int Idx);

    // The document's full address: plain HTTP on the multiplayer host.
    std::string SettingsAddress() const;

    void Awake() override;
    void OnDestroy() override;

private:
    eng::Task IE_LoadSettings();

    eng::WebRequestPtr m_Request{};
    int m_PollHook = 0;
};
