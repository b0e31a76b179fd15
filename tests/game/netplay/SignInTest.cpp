// Signing in against the real billiards-server: a guest reaches the lobby with the user record
// and the room types kept, the ranking limit holds against the server's answers, an outdated
// build and a server under maintenance are refused, an old server signs the player out.

#include "NetplayRig.h"
#include "ServerChild.h"

#include "engine/storage/Settings.h"
#include "engine/ui/Localization.h"
#include "game/menus/U_Popup_Message.h"
#include "game/netplay/U_LogoScene.h"
#include "game/online/US_Settings.h"

#include <gtest/gtest.h>

using namespace netplaytest;

namespace {

// The start scene, its controller signing in at the given server.
struct SignInRig : NetplayRig {
    U_LogoScene* logo = nullptr;
    explicit SignInRig(const std::string& master)
        : NetplayRig("logo", [master](eng::World& w) {
              w.FindObjectOfType<U_Photon>()->m_MasterServerAddress = master;
              w.CreateObject("LogoScene")->AddComponent<U_LogoScene>();
          }) {
        logo = U_LogoScene::S();
        // The first fetch of the server information (over real HTTP).
        EXPECT_TRUE(RunLive([&] { return logo->IsServerInfoLoaded(); }, 5));
    }
    bool SignedIn() const { return manager->m_Logined; }
};

bool MessageShows(std::string_view key) {
    U_Popup_Message* box = U_Popup_Message::S();
    return box && box->m_Show && box->m_Text->text().rfind(eng::Localization::Get(key), 0) == 0;
}

std::string Config(const std::string& fields) {
    return "{\"auth_timeout_ms\": 3000, \"idle_timeout_ms\": 5000" + (fields.empty() ? "" : ", " + fields) +
           "}";
}

} // namespace

TEST(SignIn, AGuestReachesTheLobbyWithTheUserRecordAndTheRoomTypes) {
    ServerChild server(Config(""));
    ASSERT_TRUE(server.Started()) << "billiards-server did not start (built in build/bin?)\n"
                                  << server.Text();
    SignInRig rig(server.Address());
    RecordingView view;
    LobbyView::Install(&view);

    rig.logo->Clicked_Guest();
    ASSERT_TRUE(rig.RunLive([&] { return rig.SignedIn() && !rig.photon->m_GameTypeList.m_Info.empty(); }, 8))
        << "error " << static_cast<int>(rig.state->m_ERROR) << "\n"
        << server.Text();
    EXPECT_EQ(rig.state->m_ERROR, U_State::ERROR::NONE);
    // The server's user record is kept and its game id adopted.
    EXPECT_FALSE(rig.photon->m_UserInfo.DeviceID.empty());
    EXPECT_EQ(rig.photon->m_GameID, rig.photon->m_UserInfo.DeviceID);
    EXPECT_GE(rig.photon->m_UserInfo.ServerVersion, 25);
    EXPECT_EQ(eng::Settings::User().GetString("LOGIN"), "GUEST");
    rig.RunLive({}, 0.2f);
    EXPECT_EQ(rig.world.ActiveSceneName(), "main");
    EXPECT_EQ(U_Photon::S(), rig.photon) << "the holder survives the scene load";

    // Two ranking requests of one period 3 s apart: the server is asked once.
    rig.photon->Send_Ranking(3, 0);
    rig.RunLive({}, 3);
    rig.photon->Send_Ranking(3, 0);
    rig.RunLive({}, 1.5f);
    EXPECT_EQ(view.rankings, 1);
    EXPECT_EQ(view.stored, std::vector<int>{3});

    // Back to the master server as after a match: signed out, in again, the main menu loaded.
    const std::string id = rig.photon->m_GameID;
    rig.photon->GoMasterServer();
    EXPECT_TRUE(rig.state->m_GoMasterServer);
    ASSERT_TRUE(rig.RunLive([&] { return !rig.state->m_GoMasterServer && rig.SignedIn(); }, 8))
        << server.Text();
    EXPECT_EQ(rig.photon->m_GameID, id);
    EXPECT_EQ(rig.state->m_ERROR, U_State::ERROR::NONE);
}

TEST(SignIn, AnOutdatedBuildIsRefusedWithTheNewVersionNotice) {
    ServerChild server(Config("\"min_version_code\": " + std::to_string(US_Settings::S().m_VersionCode + 1)));
    ASSERT_TRUE(server.Started()) << "billiards-server did not start (built in build/bin?)\n"
                                  << server.Text();
    SignInRig rig(server.Address());
    rig.logo->Clicked_Guest();
    ASSERT_TRUE(rig.RunLive([&] { return rig.state->m_ERROR != U_State::ERROR::NONE; }, 8)) << server.Text();
    EXPECT_EQ(rig.state->m_ERROR, U_State::ERROR::VERSION_CODE);
    EXPECT_TRUE(MessageShows("NETMSG_OLDVERSION"));
    EXPECT_FALSE(rig.SignedIn());
}

TEST(SignIn, MaintenanceRefusesTheSignIn) {
    ServerChild server(Config("\"maintenance\": true"));
    ASSERT_TRUE(server.Started()) << "billiards-server did not start (built in build/bin?)\n"
                                  << server.Text();
    SignInRig rig(server.Address());
    // The server information says so: the guest button goes no further than the message.
    rig.logo->Clicked_Guest();
    rig.RunLive({}, 0.5f);
    EXPECT_TRUE(MessageShows("NETMSG_MAINTENANCE_TIME"));
    EXPECT_TRUE(rig.photon->m_GameID.empty());
    // Past the document, the server itself refuses with its reason.
    ASSERT_TRUE(rig.photon->Login("TGUEST_maintenance", ""));
    ASSERT_TRUE(rig.RunLive([&] { return rig.state->m_ERROR != U_State::ERROR::NONE; }, 8)) << server.Text();
    EXPECT_EQ(rig.state->m_ERROR, U_State::ERROR::SERVER_MAINTENANCE);
    EXPECT_FALSE(rig.SignedIn());
}

TEST(SignIn, AServerBelowVersion25SignsThePlayerOut) {
    ServerChild server(Config("\"server_version\": 24"));
    ASSERT_TRUE(server.Started()) << "billiards-server did not start (built in build/bin?)\n"
                                  << server.Text();
    SignInRig rig(server.Address());
    ASSERT_TRUE(rig.photon->Login("TGUEST_old_server", ""));
    ASSERT_TRUE(rig.RunLive([&] { return rig.state->IsLoggingOut(); }, 8)) << server.Text();
    EXPECT_TRUE(rig.photon->m_UserInfo.DeviceID.empty()) << "the record is not kept";
}

TEST(SignIn, AGuestSignsInAgainWithTheTokenItWasGiven) {
    ServerChild server(Config(""));
    ASSERT_TRUE(server.Started()) << "billiards-server did not start (built in build/bin?)\n"
                                  << server.Text();
    const std::string id = "TGUEST_again_" + std::to_string(getpid());
    for (int start = 0; start < 2; ++start) {
        SignInRig rig(server.Address());
        ASSERT_TRUE(rig.photon->Login(id, ""));
        ASSERT_TRUE(
            rig.RunLive([&] { return rig.SignedIn() || rig.state->m_ERROR != U_State::ERROR::NONE; }, 8))
            << "start " << start << "\n"
            << server.Text();
        EXPECT_TRUE(rig.SignedIn()) << "start " << start << ", error "
                                    << static_cast<int>(rig.state->m_ERROR);
    }
}
