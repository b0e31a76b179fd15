// The online client's lobby side without a server: the ranking limit, the maintenance window,
// refused sign-ins, a lost connection, the server's version, the master address; the
// server-information rule and the device id.

#include "NetplayRig.h"

#include "engine/core/Log.h"
#include "engine/ui/Localization.h"
#include "game/menus/U_Popup_Message.h"
#include "game/menus/U_Popup_Reconnecting.h"
#include "game/menus/U_Popup_ServerMaintenance.h"
#include "game/netplay/ServerInfoCheck.h"
#include "game/online/MyEventCode.h"
#include "game/util/U_IMEI.h"

#include <gtest/gtest.h>

using namespace netplaytest;

namespace {

bool MessageShows(std::string_view key) {
    U_Popup_Message* box = U_Popup_Message::S();
    return box && box->m_Show && box->m_Text && box->m_Text->text() == eng::Localization::Get(key);
}

svc::Value Json(const std::string& text) {
    return svc::Value(text);
}

} // namespace

TEST(U_Photon_Lobby, ARankingPeriodIsAskedAtMostOnceInFiveSeconds) {
    NetplayRig rig;
    RecordingView view;
    LobbyView::Install(&view);
    rig.photon->Send_Ranking(3, 0); // sent
    rig.Run(3);
    rig.photon->Send_Ranking(3, 0); // 3 s later: held back, the stored list shows
    rig.photon->Send_Ranking(2, 0); // another period is not held back
    EXPECT_EQ(view.stored, std::vector<int>{3});
    rig.Run(2.1f);
    rig.photon->Send_Ranking(3, 0); // 5 s after the first: sent again
    EXPECT_EQ(view.stored, std::vector<int>{3});
    rig.photon->Send_Ranking(2, 0);
    EXPECT_EQ(view.stored, (std::vector<int>{3, 2}));
}

TEST(U_Photon_Lobby, MaintenanceWindowIsKeptAndAnEmptyAnswerClearsItAndTheBanner) {
    NetplayRig rig;
    J_ServerMaintenance window;
    window.StartDate = "2030-01-02 03:00:00";
    window.EndDate = "2030-01-02 05:00:00";
    window.Memo = "tables";
    rig.photon->CallbackLobbyEvent(ToByte(MyEventCode::SERVER_MAINTENANCE), Json(window.ToJSON()), 0);
    EXPECT_EQ(rig.photon->m_ServerMaintenance, window);

    U_Popup_ServerMaintenance* banner = U_Popup_ServerMaintenance::S();
    ASSERT_NE(banner, nullptr);
    banner->Show(window);
    ASSERT_TRUE(banner->m_Show);
    for (const svc::Value& empty : {svc::Value(), Json("")}) {
        rig.photon->m_ServerMaintenance = window;
        banner->Show(window);
        rig.photon->CallbackLobbyEvent(ToByte(MyEventCode::SERVER_MAINTENANCE), empty, 0);
        EXPECT_TRUE(rig.photon->m_ServerMaintenance.StartDate.empty());
        EXPECT_FALSE(banner->m_Show);
    }
}

TEST(U_Photon_Lobby, RefusedSignInsSetTheErrorAndLogTheReason) {
    struct Case {
        const char* reason;
        U_State::ERROR error;
        const char* line;
        bool oldVersionBox;
    } cases[] = {
        {"2", U_State::ERROR::SERVER_MAINTENANCE, "MAINTENANCE", false},
        {"1", U_State::ERROR::VERSION_CODE, "VERSION_CODE_FAILED", true},
        {"3", U_State::ERROR::AUTHENTICATION, "MyErrorCode : 3", false},
        {"account token missing", U_State::ERROR::AUTHENTICATION, "Error : account token missing", false},
        {"2x", U_State::ERROR::AUTHENTICATION, "Error : 2x", false}, // not a number
    };
    for (const Case& c : cases) {
        NetplayRig rig;
        eng::LogCapture log;
        rig.photon->OnCustomAuthenticationFailed(c.reason);
        EXPECT_EQ(rig.state->m_ERROR, c.error) << c.reason;
        EXPECT_TRUE(log.Contains("Callback : OnCustomAuthenticationFailed")) << c.reason;
        EXPECT_TRUE(log.Contains(c.line)) << c.reason;
        EXPECT_EQ(MessageShows("NETMSG_OLDVERSION"), c.oldVersionBox) << c.reason;
    }
}

TEST(U_Photon_Lobby, ALostConnectionEndsTheMatchOrReconnectsButAPlannedOneShowsNothing) {
    struct Case {
        const char* scene;
        bool planned;
        bool disconnectedBox, reconnecting;
    } cases[] = {
        {"GAME_BASE", true, false, false},
        {"GAME_BASE", false, true, false},
        {"main", true, false, false},
        {"main", false, false, true},
    };
    for (const Case& c : cases) {
        NetplayRig rig(c.scene);
        rig.state->m_NetworkGamePlaying = true; // a match, not practice
        rig.manager->m_InternalForceDisconnect = c.planned;
        rig.manager->m_Hearbeat = false;
        rig.photon->OnDisconnected("connection lost");
        EXPECT_EQ(MessageShows("DISCONNECTED"), c.disconnectedBox) << c.scene << c.planned;
        EXPECT_EQ(U_Popup_Reconnecting::S()->m_Show, c.reconnecting) << c.scene << c.planned;
        EXPECT_EQ(rig.manager->m_Hearbeat, c.reconnecting) << c.scene << c.planned;
    }
}

TEST(U_Photon_Lobby, AServerOlderThanVersion25SignsOut) {
    NetplayRig rig;
    J_Userinfo info;
    info.DeviceID = "TGUEST_device";
    info.Nickname = "Rin";
    info.ServerVersion = 24;
    rig.photon->CallbackLobbyEvent(ToByte(MyEventCode::USERINFO), Json(info.ToJSON()), 0);
    EXPECT_TRUE(rig.state->IsLoggingOut());
    EXPECT_TRUE(rig.photon->m_UserInfo.Nickname.empty());
}

TEST(U_Photon_Lobby, MasterAndWebAddresses) {
    struct Case {
        const char* setting;
        const char* master;
        const char* web;
    } cases[] = {
        {"10.0.0.5:7350", "ws://10.0.0.5:7350", "http://10.0.0.5:7350"},
        {"ws://10.0.0.5:7350/", "ws://10.0.0.5:7350/", "http://10.0.0.5:7350"},
        {"wss://games.example:443", "wss://games.example:443", "https://games.example:443"},
    };
    NetplayRig rig;
    for (const Case& c : cases) {
        rig.photon->m_MasterServerAddress = c.setting;
        EXPECT_EQ(rig.photon->MasterAddress(), c.master);
        EXPECT_EQ(rig.photon->WebAddress(), c.web);
    }
}

TEST(ServerInfoCheck, VersionLeadForcedUpdateAndMaintenance) {
    struct Case {
        int serverCode;
        bool force, maintenance;
        ServerInfoVerdict verdict;
    } cases[] = {
        {10, false, false, ServerInfoVerdict::PROCEED},
        {11, false, false, ServerInfoVerdict::PROCEED}, // one ahead is tolerated
        {12, false, false, ServerInfoVerdict::OLD_VERSION},
        {30, false, true, ServerInfoVerdict::OLD_VERSION}, // the version goes first
        {11, true, false, ServerInfoVerdict::OLD_VERSION}, // forced: any newer build
        {10, true, false, ServerInfoVerdict::PROCEED},     // the newest build plays on
        {9, false, false, ServerInfoVerdict::PROCEED},     // this build is newer
        {10, false, true, ServerInfoVerdict::MAINTENANCE},
        {11, false, true, ServerInfoVerdict::MAINTENANCE},
    };
    for (const Case& c : cases) {
        J_ServerInfo info;
        info.VersionCode = c.serverCode;
        info.ForceUpdate = c.force;
        info.Maintenance = c.maintenance;
        EXPECT_EQ(CheckServerInfo(&info, 10), c.verdict) << c.serverCode << c.force << c.maintenance;
        EXPECT_EQ(CheckServerInfo(&info, 10, true), ServerInfoVerdict::PROCEED);
    }
    EXPECT_EQ(CheckServerInfo(nullptr, 10), ServerInfoVerdict::PROCEED); // no document

    J_ServerInfo window;
    window.StartDate = "2030-01-02 03:00:00";
    window.EndDate = "not a date";
    EXPECT_EQ(MaintenanceWindowText(window, 9), "\n\n2030-01-02 12:00:00 ~ ");
}

TEST(U_IMEI, TheDeviceIdIsStableHexAndHidesTheMachineId) {
    const std::string id = U_IMEI::FromMachineId("0123456789abcdef0123456789abcdef\n");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(id, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(id, U_IMEI::FromMachineId("  0123456789abcdef0123456789abcdef"));
    EXPECT_NE(id, U_IMEI::FromMachineId("0123456789abcdef0123456789abcdee"));
    EXPECT_EQ(U_IMEI::FromMachineId(" \n"), "");

    eng::World world; // the settings of this test's World
    const std::string device = U_IMEI::GetDeviceUniqueIdentifier(false);
    EXPECT_EQ(device.size(), 32u);
    EXPECT_EQ(device, U_IMEI::GetDeviceUniqueIdentifier(true));
}
