/*
 * Keeps one optional document of remote settings fresh and answers questions from it, with a
 * fallback when it is absent. Awake creates the web client if needed, hooks its polling into the
 * frame and starts IE_LoadSettings, which fills m_Info. The getters read m_Info at each call, so a
 * value may change between two calls when a new answer arrives.
 */
#include "game/online/U_Settings.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/online/US_Settings.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace {

#if defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
// TARGET_OS_IPHONE is also defined on macOS, as 0, hence the test of its value as well.
constexpr bool kIOS = true;
#else
constexpr bool kIOS = false;
#endif

constexpr float kMinFixedDeltaTime = 0.002f;

// Zero and negative seconds mean unset: WaitOr(0, 4) gives 4, WaitOr(7, 4) gives 7.
float WaitOr(int seconds, float fallback) {
    return seconds <= 0 ? fallback : static_cast<float>(seconds);
}

} // namespace

int U_Settings::GetBanner_Type() const {
    if (!m_Info) return 1;
    return m_Info->Banner_Type_NoneNormalSmart < 2 ? 1 : m_Info->Banner_Type_NoneNormalSmart;
}

int U_Settings::GetBanner_Free() const {
    if (!m_Info) return 1;
    return m_Info->Banner_Free < 2 ? 1 : m_Info->Banner_Free;
}

int U_Settings::GetBanner_Friendly() const {
    return m_Info && m_Info->Banner_Friendly > 0 ? m_Info->Banner_Friendly : 0;
}

int U_Settings::GetBanner_Ranking() const {
    return m_Info && m_Info->Banner_Ranking > 0 ? m_Info->Banner_Ranking : 0;
}

float U_Settings::GetRoomWaitMin() const {
    return m_Info ? WaitOr(m_Info->RoomWaitMin, 2) : 2;
}
float U_Settings::GetRoomWaitMax() const {
    return m_Info ? WaitOr(m_Info->RoomWaitMax, 4) : 4;
}
float U_Settings::GetRoomWaitMin2() const {
    return m_Info ? WaitOr(m_Info->RoomWaitMin2, 10) : 10;
}
float U_Settings::GetRoomWaitMax2() const {
    return m_Info ? WaitOr(m_Info->RoomWaitMax2, 15) : 15;
}
float U_Settings::GetRoomWaitMinPrivate() const {
    return m_Info ? WaitOr(m_Info->RoomWaitMinPrivate, 1) : 1;
}
float U_Settings::GetRoomWaitMaxPrivate() const {
    return m_Info ? WaitOr(m_Info->RoomWaitMaxPrivate, 3) : 3;
}

bool U_Settings::GetMigration() const {
    return m_Info && m_Info->Migration2;
}

int U_Settings::GetAnayliticsSecond() const {
    return m_Info && m_Info->AnalyticsSecond > 0 ? m_Info->AnalyticsSecond : 60;
}

bool U_Settings::IsOldVersion() const {
    return IsOldVersion(US_Settings::S().m_BundleVersion, kIOS);
}

bool U_Settings::IsOldVersion(int buildBundleVersion, bool iOS) const {
    if (!m_Info) return false;
    // Strictly below: build 41 is old against 42, build 42 is not.
    return buildBundleVersion < (iOS ? m_Info->BundleVersionCode_iOS : m_Info->BundleVersionCode);
}

float U_Settings::GetFixedDeltaTime(int Idx) {
    if (m_Debug_Stop_GetFixedDeltaTime) return eng::Time::fixedDeltaTime();
    if (!m_Info) return Idx == 0 ? 0.0028f : 0.0038f;
    // A step this small would cost more than any phone can give; keep the held document sane.
    if (m_Info->fixedDeltaTime0 <= kMinFixedDeltaTime) m_Info->fixedDeltaTime0 = kMinFixedDeltaTime;
    // Both steps are raised whichever Idx was asked, so a held 0.001 stays 0.002 until the next
    // document replaces it.
    if (m_Info->fixedDeltaTime1 <= kMinFixedDeltaTime) m_Info->fixedDeltaTime1 = kMinFixedDeltaTime;
    return Idx == 0 ? m_Info->fixedDeltaTime0 : m_Info->fixedDeltaTime1;
}

std::string U_Settings::SettingsAddress() const {
    const std::string& host = m_Host.empty() ? US_Settings::S().ServerHost(false) : m_Host;
    // Nothing is put between host and path, so m_URL has to start with a slash.
    return "http://" + host + m_URL;
}

void U_Settings::Awake() {
    L_SingletonNULL::Awake();
    if (!m_Web) m_Web = std::make_unique<eng::WebClient>();
    // Answers arrive during the frame's hooks, after the Update calls and before tasks resume.
    m_PollHook = gameObject()->world().AddFrameHook([this] { m_Web->Poll(); });
    StartCoroutine(IE_LoadSettings());
}

void U_Settings::OnDestroy() {
    if (m_Request) m_Request->Cancel();
    // The hook's lambda captures this and uses m_Web, so it must not outlive the object.
    if (m_PollHook) gameObject()->world().RemoveFrameHook(m_PollHook);
    m_PollHook = 0;
    L_SingletonNULL::OnDestroy();
}

eng::Task U_Settings::IE_LoadSettings() {
    // Read once for the whole loop: changing m_Host or m_URL later does not move a running task to
    // another address.
    const std::string address = SettingsAddress();
    m_Info.reset();
#ifndef NDEBUG
    eng::Log::Warning("Settings : " + address);
    eng::Log::Warning("BuildVersion : " + std::to_string(US_Settings::S().m_BundleVersion));
#endif
    for (;;) {
        m_Request = m_Web->Get({.url = address, .timeoutSeconds = 3});
        co_await eng::WaitUntil([this] { return m_Request->IsDone(); });
        const eng::WebResponse& answer = m_Request->Response();
        if (answer.Succeeded()) {
            // An empty or unreadable document means none; a failed request keeps what we had.
            m_Info = answer.m_Body.empty() ? std::nullopt : J_Settings::FromJSON(answer.m_Body);
        }
        // The answer above refers into this request, so it must not be used after the reset.
        m_Request.reset();
        // Without a document the host is asked again after 1 s; with one, even after a failed
        // refresh, after 30 s.
        co_await eng::WaitForSeconds(m_Info ? 30.0f : 1.0f);
    }
}
