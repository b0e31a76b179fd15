// The start scene's controller on a scripted web answer: what the server-information
// document lets through, the buttons it leaves, and one sign-in at a time.

#include "../online/FakeWebTransport.h"
#include "NetplayRig.h"

#include "engine/ui/Button.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIBoxCollider.h"
#include "engine/ui/Widget.h"
#include "game/menus/U_Popup_Message.h"
#include "game/netplay/NetplayScenes.h"
#include "game/netplay/U_LogoScene.h"
#include "game/online/US_Settings.h"
#include "game/scenes/GameScenes.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netplaytest;

namespace {

// Nothing listens there: a sign-in that gets past the check is refused at once.
constexpr const char* kHost = "127.0.0.1:1";
constexpr const char* kInfoAddress = "http://127.0.0.1:1/serverinfo";

struct LogoRig : NetplayRig {
    U_LogoScene* logo = nullptr;
    eng::Widget* guest = nullptr;
    eng::Button* guestButton = nullptr;
    eng::GameObject* offline = nullptr;

    explicit LogoRig(FakeWebTransport::Script& web, std::string master = kHost)
        : NetplayRig("logo", [&web, master](eng::World& w) {
              w.FindObjectOfType<U_Photon>()->m_MasterServerAddress = master;
              eng::GameObject* scene = w.CreateObject("LogoScene");
              for (const char* name : {"btn_guest", "btn_glogin"}) {
                  eng::GameObject* button = w.CreateObject(name, scene);
                  button->AddComponent<eng::Widget>();
                  button->AddComponent<eng::UIBoxCollider>();
                  button->AddComponent<eng::Button>();
              }
              w.CreateObject("btn_OfflineMode", scene)->AddComponent<eng::Widget>();
              scene->AddComponentWith<U_LogoScene>([&web](U_LogoScene& l) {
                  l.m_Web = std::make_unique<eng::WebClient>(std::make_unique<FakeWebTransport>(web));
              });
          }) {
        logo = U_LogoScene::S();
        eng::GameObject* scene = logo->gameObject();
        guest = scene->Find("btn_guest")->GetComponent<eng::Widget>();
        guestButton = scene->Find("btn_guest")->GetComponent<eng::Button>();
        offline = scene->Find("btn_OfflineMode");
    }
    bool ButtonsShown() const { return guest->alpha() == 1 && offline->activeSelf(); }
};

// A TCP port that takes connections and never says a word: a sign-in there waits.
struct SilentListener {
    int fd = -1;
    int port = 0;
    std::vector<int> accepted;
    SilentListener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(fd, 8) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        port = ntohs(at.sin_port);
    }
    ~SilentListener() {
        for (int c : accepted)
            ::close(c);
        if (fd >= 0) ::close(fd);
    }
    // The connections made so far.
    std::size_t Connections() {
        for (int c; (c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            accepted.push_back(c);
        return accepted.size();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
};

bool MessageShows(std::string_view title, std::string_view key) {
    U_Popup_Message* box = U_Popup_Message::S();
    return box && box->m_Show && box->m_Title->text() == eng::Localization::Get(title) &&
           box->m_Text->text().rfind(eng::Localization::Get(key), 0) == 0;
}

} // namespace

TEST(U_LogoScene, TheServerInformationDecidesWhetherTheBuildMaySignIn) {
    const int build = US_Settings::S().m_VersionCode;
    struct Case {
        const char* name;
        int lead;         // the document's version code minus the build's
        bool maintenance; // the document's flag
        bool answered;    // the web host answers at all
        const char* title;
        const char* text; // the message shown, or none
    } cases[] = {
        {"one ahead", 1, false, true, nullptr, nullptr},
        {"two ahead", 2, false, true, "NOTICE", "NETMSG_OLDVERSION"},
        {"maintenance", 0, true, true, "NETMSG_SERVER_MAINTENANCE", "NETMSG_MAINTENANCE_TIME"},
        {"unreachable", 5, true, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FakeWebTransport::Script web;
        J_ServerInfo info;
        info.VersionCode = build + c.lead;
        info.Maintenance = c.maintenance;
        info.StartDate = "2030-01-02 03:00:00";
        info.EndDate = "2030-01-02 05:00:00";
        if (c.answered) web.answers[kInfoAddress] = FakeWebTransport::Ok(info.ToJSON());
        LogoRig rig(web);
        rig.Run(0.5f);
        ASSERT_FALSE(web.asked.empty()) << c.name;
        EXPECT_EQ(web.asked.front(), kInfoAddress);
        EXPECT_EQ(web.timeouts.front(), 3);
        EXPECT_TRUE(rig.logo->IsServerInfoLoaded()) << c.name;
        // A desktop build offers the buttons; the check's message comes on top.
        EXPECT_TRUE(rig.ButtonsShown()) << c.name;
        if (c.text) {
            EXPECT_TRUE(MessageShows(c.title, c.text)) << c.name;
        } else {
            EXPECT_FALSE(U_Popup_Message::S()->m_Show) << c.name;
        }
        if (c.maintenance && c.answered) {
            EXPECT_NE(U_Popup_Message::S()->m_Text->text().find(" ~ "), std::string::npos) << "the window";
        }

        // A guest sign-in runs the check again and stops there.
        U_Popup_Message::S()->HideImmediate();
        rig.logo->Clicked_Guest();
        rig.Run(0.1f);
        const bool refused = c.text != nullptr;
        EXPECT_EQ(rig.photon->m_GameID.empty(), refused) << c.name;
        if (refused) {
            EXPECT_TRUE(rig.ButtonsShown()) << c.name;
        }
    }
}

TEST(U_LogoScene, ASecondTapDuringASignInIsIgnored) {
    SilentListener server;
    ASSERT_NE(server.port, 0);
    FakeWebTransport::Script web; // no server information: the sign-in goes on
    LogoRig rig(web, server.Address());
    rig.Run(0.5f);
    ASSERT_TRUE(rig.ButtonsShown());
    ASSERT_TRUE(rig.guestButton->isEnabled());

    rig.logo->Clicked_Guest();
    rig.Run(0.2f);
    EXPECT_TRUE(rig.logo->IsSigningIn());
    EXPECT_FALSE(rig.guestButton->isEnabled()) << "a hidden button takes no taps";
    // A second tap on the same button: a second Login would be refused on the open connection
    // and end the first sign-in with SEND_LOGIN.
    ASSERT_TRUE(rig.RunLive([&] { return server.Connections() > 0; }, 3)) << "the first Login connects";
    rig.logo->Clicked_Guest();
    rig.Run(0.5f);
    EXPECT_EQ(rig.state->m_ERROR, U_State::ERROR::NONE) << "the first sign-in still waits, undisturbed";
    EXPECT_TRUE(rig.logo->IsSigningIn());
    // A tap on the other one does not switch to the platform sign-in either.
    rig.logo->Clicked_GLogin();
    rig.RunLive({}, 0.5f);
    EXPECT_EQ(rig.state->m_LoginType, U_State::LOGIN::GUEST);
    EXPECT_EQ(rig.state->m_ERROR, U_State::ERROR::NONE);
    EXPECT_EQ(server.Connections(), 1u) << "one Login";

    // The server never answers: after the lobby's limit, and once the connection is closed, the
    // buttons come back and take taps (a Login on a connection still closing is refused).
    ASSERT_TRUE(rig.RunLive([&] { return !rig.logo->IsSigningIn(); }, 10));
    EXPECT_TRUE(GPhotonManager::S()->IsDisconnected()) << "the sign-in ended before its connection closed";
    rig.Run(0.1f);
    EXPECT_TRUE(rig.ButtonsShown());
    EXPECT_TRUE(rig.guestButton->isEnabled());
    rig.logo->Clicked_Guest();
    EXPECT_TRUE(rig.logo->IsSigningIn()) << "a new sign-in may start";
}

// As the client starts: the online client's scene hooks installed, the game's scenes
// registered, "logo" loaded. Its screen object carries the controller, which found the
// screen's buttons and status line, and a tap on a button is that button's sign-in.
TEST(U_LogoScene, TheStartSceneBuiltAsTheClientStartsHasItsController) {
    NetplayScenes::Install();
    ::setenv("BILLIARDS_MASTER", kHost, 1); // no fetch leaves this machine
    {
        eng::World world;
        eng::Headless headless(world);
        RegisterGameScenes(world);
        ASSERT_TRUE(world.LoadScene("logo"));
        headless.Frames(3, 1.0f / 60);
        U_LogoScene* logo = U_LogoScene::S();
        ASSERT_NE(logo, nullptr);
        eng::GameObject* screen = logo->gameObject();
        EXPECT_EQ(screen->name(), "LogoScene");
        ASSERT_NE(screen->parent(), nullptr);
        EXPECT_EQ(screen->parent()->name(), "UI Root");
        ASSERT_TRUE(logo->m_Msg);
        EXPECT_EQ(logo->m_Msg->gameObject(), screen->Find("Msg"));
        U_State::S()->m_NetMsg = "status";
        headless.Frame(1.0f / 60);
        EXPECT_EQ(logo->m_Msg->text(), "status");

        screen->Find("btn_guest")->GetComponent<eng::Button>()->Click();
        EXPECT_TRUE(logo->IsSigningIn());
        headless.Frames(2, 1.0f / 60);
        EXPECT_EQ(U_State::S()->m_LoginType, U_State::LOGIN::GUEST);
    }
    ::unsetenv("BILLIARDS_MASTER");
    SceneHooks::Install(nullptr);
}
