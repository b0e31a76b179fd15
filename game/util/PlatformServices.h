#pragma once
// What the sign-in and the offline mode ask of the phone's platform: the platform account's
// sign-in (the games service on Android, the game centre on iOS) with the credential the
// server checks a platform id with, the keychain that keeps the player's secrets, and a
// rewarded video before offline practice. The platform layer installs its answer per World
// when it comes up; until then (and on the desktop) the null answer serves: the platform
// sign-in fails at once and has no credential, the secrets go to the owner-only file of the
// user's config folder (eng::Settings::UserSecrets), and with no advert to show the offline
// mode goes on straight away.

#include <functional>
#include <string>

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Signs the local platform user in; `done` runs once with the outcome (main thread).
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
    // The signed-in platform user's id and display name; empty when none.
    virtual std::string LocalUserId() const = 0;
    virtual std::string LocalUserName() const = 0;
    // The platform's proof that the signed-in user owns LocalUserId's game id (a server auth
    // code or identity token, sent with the game id); empty when none.
    virtual std::string LocalUserCredential() const = 0;

    // The keychain: a secret by name, empty when none. WriteSecret is durable when it returns
    // true. Secrets are never logged.
    virtual std::string ReadSecret(const std::string& Name) = 0;
    virtual bool WriteSecret(const std::string& Name, const std::string& Secret) = 0;
    // Shows a video advert; `finished` runs when it has been watched or skipped.
    virtual void ShowVideoAD(std::function<void()> finished) = 0;

    static PlatformServices& Get();
    // nullptr goes back to the null answer. The caller keeps it alive until it installs nullptr.
    static void Install(PlatformServices* Services);
};

class NullPlatformServices final : public PlatformServices {
public:
    void Authenticate(std::function<void(bool)> done) override {
        if (done) done(false);
    }
    std::string LocalUserId() const override { return {}; }
    std::string LocalUserName() const override { return {}; }
    std::string LocalUserCredential() const override { return {}; }
    std::string ReadSecret(const std::string& Name) override;
    bool WriteSecret(const std::string& Name, const std::string& Secret) override;
    void ShowVideoAD(std::function<void()> finished) override {
        if (finished) finished();
    }
};
