#pragma once
// What the service asks of the game server running inside it: the sign-in decision, what
// to push when a player joins the lobby, the handling of custom operation 100, which rooms
// may be made, and what happens in them (players coming and going, the events they raise).

#include "game/online/service/Protocol.h"
#include "game/online/service/Value.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
    std::string_view Room{}; // the room the session is in; empty when none
    int Actor = 0;           // its actor number there
};

// A change of a room's players, told after the service made it.
struct RoomChange {
    enum class Kind {
        Joined,   // a new actor
        Rejoined, // an inactive actor is back (same number)
        Inactive, // an actor dropped or left as inactive: kept for the player time-to-live
        Left,     // an actor left for good, or its time-to-live ran out
        Closed,   // the room is gone (Actor 0)
    };
    Kind What;
    std::string_view Room;
    std::string_view C0; // the room's "C0" property, empty when it has none
    int Actor = 0;
    std::string_view UserId{};
    std::uint64_t SessionId = 0; // 0 unless the actor is active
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
    // A room about to be created: empty accepts it, any other text is the refusal's message.
    virtual std::string CheckRoom(const svc::Table& properties) = 0;
    virtual void OnRoomChange(const RoomChange& change) = 0;
    // An event an actor raises in its room; false drops it (nobody receives it).
    virtual bool OnRoomEvent(const SessionRef& sender, std::uint8_t code, const svc::Value& content) = 0;
    // About ten times a second, on the service's thread.
    virtual void OnTick(std::chrono::steady_clock::time_point now) = 0;
};

} // namespace srv
