// What proves the player's account: a guest's account token goes to the keychain and never to
// the settings (an older build's entry moves over once, and stays while the keychain refuses
// it), and the platform's credential goes with a platform sign-in and with both migration
// requests (key 9).

#include "NetplayRig.h"

#include "engine/storage/Settings.h"
#include "game/netplay/PhotonWire.h"
#include "game/online/MyEventCode.h"
#include "game/util/PlatformServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace netplaytest;

namespace {

// A platform with a credential of its own and a keychain in memory that can be made to refuse.
struct FakePlatform final : PlatformServices {
    std::string credential = "proof-of-the-platform";
    std::map<std::string, std::string> keychain;
    bool keychainWorks = true;

    void Authenticate(std::function<void(bool)> done) override { done(true); }
    std::string LocalUserId() const override { return "p1"; }
    std::string LocalUserName() const override { return "Player One"; }
    std::string LocalUserCredential() const override { return credential; }
    std::string ReadSecret(const std::string& Name) override {
        auto it = keychain.find(Name);
        return it == keychain.end() ? std::string() : it->second;
    }
    bool WriteSecret(const std::string& Name, const std::string& Secret) override {
        if (keychainWorks) keychain[Name] = Secret;
        return keychainWorks;
    }
    void ShowVideoAD(std::function<void()> finished) override { finished(); }
};

// Keeps the requests the lobby side sends; never signed in, no room.
struct RequestWire final : PhotonWire {
    std::vector<svc::Dict> requests;
    bool IsLogined() const override { return true; }
    bool InMasterServer() const override { return true; }
    bool InGameServer() const override { return false; }
    bool LobbyJoinFailed() const override { return false; }
    const svc::RoomInfo* Room() const override { return nullptr; }
    int LocalActorNumber() const override { return 0; }
    double ServerTime() const override { return 0; }
    void SetHeartbeat(bool) override {}
    bool SendOperation(const svc::Dict& Param, std::uint8_t OpCode) override {
        EXPECT_EQ(OpCode, 100);
        requests.push_back(Param);
        return true;
    }
    void SendRaiseEvent(std::uint8_t, const svc::Value&, svc::proto::Receivers, bool) override {}
    bool JoinRandomRoom(const svc::Table&, int, svc::proto::MatchMode, const std::string&,
                        svc::proto::LobbyType) override {
        return false;
    }
    bool CreateRoom(const svc::RoomOptions&, const std::string&, svc::proto::LobbyType) override {
        return false;
    }
    void CloseRoom() override {}
    void Disconnect(std::function<void()> OnDisconnected) override { OnDisconnected(); }
};

// A NetplayRig whose sign-ins go nowhere (nothing listens there) with the fake platform.
struct CredentialRig : NetplayRig {
    FakePlatform platform;
    CredentialRig() {
        PlatformServices::Install(&platform);
        photon->m_MasterServerAddress = "127.0.0.1:1";
        state->LocalServer(false); // the game id as given
    }
    ~CredentialRig() { PlatformServices::Install(nullptr); }
    const svc::AuthValues& Auth() { return manager->Client().Auth; }
};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(AccountCredentials, AnIssuedTokenIsKeptInTheKeychainAndPresentedAtTheNextSignIn) {
    const std::string id = "TGUEST_token_kept_" + std::to_string(getpid());
    std::map<std::string, std::string> keychain;
    {
        CredentialRig rig;
        ASSERT_TRUE(rig.photon->Login(id, ""));
        EXPECT_TRUE(rig.Auth().AccountToken.empty()) << "a first sign-in has none";
        rig.photon->OnAccountTokenIssued("tok-123");
        EXPECT_EQ(rig.Auth().AccountToken, "tok-123") << "for this session's reconnects";
        keychain = rig.platform.keychain;
    }
    EXPECT_EQ(keychain["ACCOUNT_TOKEN." + id], "tok-123");
    EXPECT_FALSE(eng::Settings::User().Has("ACCOUNT_TOKEN." + id));
    eng::Settings::User().Save();
    EXPECT_EQ(FileText(eng::Settings::DefaultPath()).find("tok-123"), std::string::npos);

    // The next start of the game.
    CredentialRig rig;
    rig.platform.keychain = keychain;
    ASSERT_TRUE(rig.photon->Login(id, ""));
    EXPECT_EQ(rig.Auth().AccountToken, "tok-123");
}

TEST(AccountCredentials, TheDesktopKeychainIsTheOwnerOnlyCredentialsFile) {
    NetplayRig rig;
    NullPlatformServices desktop;
    ASSERT_TRUE(desktop.WriteSecret("ACCOUNT_TOKEN.TGUEST_desktop", "tok-desk"));
    EXPECT_EQ(desktop.ReadSecret("ACCOUNT_TOKEN.TGUEST_desktop"), "tok-desk");
    namespace fs = std::filesystem;
    const fs::path file = eng::Settings::SecretsPath();
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(FileText(file.string()).find("tok-desk"), std::string::npos);
    EXPECT_EQ(FileText(eng::Settings::DefaultPath()).find("tok-desk"), std::string::npos);
}

TEST(AccountCredentials, AnOlderBuildsTokenInTheSettingsMovesToTheKeychainOnce) {
    for (bool keychainWorks : {true, false}) {
        SCOPED_TRACE(keychainWorks ? "keychain takes it" : "keychain refuses it");
        CredentialRig rig;
        rig.platform.keychainWorks = keychainWorks;
        const std::string id = "TGUEST_old_build_" + std::to_string(keychainWorks);
        const std::string key = "ACCOUNT_TOKEN." + id;
        eng::Settings& settings = eng::Settings::User();
        settings.SetString(key, "tok-old");
        ASSERT_TRUE(settings.Save());

        ASSERT_TRUE(rig.photon->Login(id, ""));
        EXPECT_EQ(rig.Auth().AccountToken, "tok-old") << "the player keeps the account";
        if (keychainWorks) {
            EXPECT_EQ(rig.platform.keychain[key], "tok-old");
            EXPECT_FALSE(settings.Has(key));
            EXPECT_EQ(FileText(eng::Settings::DefaultPath()).find("tok-old"), std::string::npos);
        } else {
            EXPECT_EQ(settings.GetString(key), "tok-old") << "never lost";
        }
        settings.Delete(key);
        settings.Save();
    }
}

TEST(AccountCredentials, ThePlatformCredentialGoesWithAPlatformSignInAndBothMigrationRequests) {
    for (auto kind : {U_State::LOGIN::GUEST, U_State::LOGIN::GOOGLE}) {
        CredentialRig signIn;
        signIn.state->m_LoginType = kind;
        ASSERT_TRUE(signIn.photon->Login(kind == U_State::LOGIN::GUEST ? "TGUEST_p1" : "TGOOGLE_p1", ""));
        EXPECT_EQ(signIn.Auth().PlatformCredential,
                  kind == U_State::LOGIN::GUEST ? "" : "proof-of-the-platform");
    }

    CredentialRig rig;

    RequestWire wire;
    PhotonWire::Install(&wire);
    rig.photon->Send_AccountMigrationCheck("GooglePlay_p1");
    rig.photon->Send_AccountMigration("GooglePlay_p1");
    PlatformServices::Install(nullptr); // no platform: an empty credential, still in key 9
    rig.photon->Send_AccountMigration("GooglePlay_p1");
    PhotonWire::Install(nullptr);

    ASSERT_EQ(wire.requests.size(), 3u);
    const struct {
        MyEventCode code;
        const char* credential;
    } expected[] = {{MyEventCode::ACCOUNT_MIGRATION_CHECK, "proof-of-the-platform"},
                    {MyEventCode::ACCOUNT_MIGRATION, "proof-of-the-platform"},
                    {MyEventCode::ACCOUNT_MIGRATION, ""}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const svc::Dict& r = wire.requests[i];
        EXPECT_EQ(r.Integer(0), ToByte(expected[i].code));
        ASSERT_NE(r.String(1), nullptr);
        EXPECT_EQ(*r.String(1), "GooglePlay_p1");
        ASSERT_NE(r.String(9), nullptr) << "key 9";
        EXPECT_EQ(*r.String(9), expected[i].credential);
    }
}
