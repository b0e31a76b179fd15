#pragma once
// What the service asks of the game server running inside it: the sign-in decision, what
// to push when a player joins the lobby, and the handling of custom operation 100.

#include "game/online/service/Protocol.h"
#include "game/online/service/Value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace srv {

struct SignInRequest {
    std::uint64_t SessionId = 0;
    std::string UserId;
    std::string PostData; // the J_LoginInfo text
    std::string AccountToken;
    std::string PlatformCredential;
    std::string PlayerName;
    std::string AppVersion;
    std::string RemoteAddress;
};

struct SignInResult {
    bool Ok = false;
    std::string Reason;      // sent to the client on failure: "1", "2" or a text
    std::string IssuedToken; // a new account token to hand to the client (first sign-in)
    std::string Nickname;
};

struct SessionRef {
    std::uint64_t Id;
    const std::string& UserId;
    svc::proto::Role Role;
};

class GameHooks {
public:
    virtual ~GameHooks() = default;
    // May finish later (the accounts live on the storage worker); `done` runs on the
    // service's thread.
    virtual void SignIn(const SignInRequest& request, std::function<void(SignInResult)> done) = 0;
    virtual void OnLobbyJoined(const SessionRef& session) = 0;
    virtual void OnOperation(const SessionRef& session, const svc::Dict& parameters) = 0;
    virtual void OnSessionClosed(std::uint64_t sessionId) = 0;
};

} // namespace srv
