// The start scene's controller on a scripted web answer: what the server-information
// document lets through, and the buttons it leaves.

#include "../online/FakeWebTransport.h"
#include "NetplayRig.h"

#include "engine/ui/Localization.h"
#include "engine/ui/Widget.h"
#include "game/menus/U_Popup_Message.h"
#include "game/netplay/U_LogoScene.h"
#include "game/online/US_Settings.h"

#include <gtest/gtest.h>

using namespace netplaytest;

namespace {

// Nothing listens there: a sign-in that gets past the check is refused at once.
constexpr const char* kHost = "127.0.0.1:1";
constexpr const char* kInfoAddress = "http://127.0.0.1:1/serverinfo";

struct LogoRig : NetplayRig {
    U_LogoScene* logo = nullptr;
    eng::Widget* guest = nullptr;
    eng::GameObject* offline = nullptr;

    explicit LogoRig(FakeWebTransport::Script& web)
        : NetplayRig("logo", [&web](eng::World& w) {
              w.FindObjectOfType<U_Photon>()->m_MasterServerAddress = kHost;
              eng::GameObject* scene = w.CreateObject("LogoScene");
              w.CreateObject("btn_guest", scene)->AddComponent<eng::Widget>();
              w.CreateObject("btn_glogin", scene)->AddComponent<eng::Widget>();
              w.CreateObject("btn_OfflineMode", scene)->AddComponent<eng::Widget>();
              scene->AddComponentWith<U_LogoScene>([&web](U_LogoScene& l) {
                  l.m_Web = std::make_unique<eng::WebClient>(std::make_unique<FakeWebTransport>(web));
              });
          }) {
        logo = U_LogoScene::S();
        eng::GameObject* scene = logo->gameObject();
        guest = scene->Find("btn_guest")->GetComponent<eng::Widget>();
        offline = scene->Find("btn_OfflineMode");
    }
    bool ButtonsShown() const { return guest->alpha() == 1 && offline->activeSelf(); }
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
