#pragma once
// The messages between the client's service layer and the server (see server/PROTOCOL.md
// for the full description). Every frame is one byte-keyed dictionary; key 0 holds the
// message type. The keys of each message are listed beside its type.

#include <cstddef>
#include <cstdint>

namespace svc::proto {

// Sent in the first message of every connection; a server refuses other versions.
constexpr std::int32_t kVersion = 1;

// Largest frame either side accepts. Match snapshots are well under 2 KiB.
constexpr std::size_t kMaxFrameBytes = 64 * 1024;

// Field limits checked by the server (and respected by the client).
constexpr std::size_t kMaxUserIdLength = 64;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxPostDataLength = 4096;
constexpr std::size_t kMaxTokenLength = 128;
constexpr std::size_t kMaxRoomNameLength = 64;
constexpr std::size_t kMaxLobbyNameLength = 32;
constexpr std::size_t kMaxPropertyKeyLength = 32;
constexpr std::size_t kMaxPropertyValueLength = 1024;
constexpr std::size_t kMaxProperties = 16;
constexpr int kMaxPlayersPerRoom = 2;

enum class Msg : std::uint8_t {
    // client -> server
    Authenticate = 1,   // 1 int version, 2 byte role, 3 user id, 4 post data, 5 account token,
                        // 6 player name, 7 app version, 8 session ticket, 9 platform credential
    JoinLobby = 2,      // 1 lobby name, 2 byte lobby type
    JoinRandomRoom = 3, // 1 lobby name, 2 byte lobby type, 3 table filter, 4 byte max players,
                        // 5 byte match mode
    CreateRoom = 4,     // 1 room name, 2 byte max players, 3 visible, 4 open, 5 publish user ids,
                        // 6 table properties, 7 array of lobby property names, 8 lobby name,
                        // 9 byte lobby type
    JoinRoom = 5,       // 1 room name, 2 rejoin
    LeaveRoom = 6,      // 1 become inactive
    SetRoomFlags = 7,   // 1 open (optional), 2 visible (optional)
    RaiseEvent = 8,     // 1 byte code, 2 content, 3 byte receivers, 4 reliable
    Operation = 9,      // 1 byte operation code, 2 dictionary of parameters
    ServerTime = 10,    // 1 long client stamp (echoed)

    // server -> client
    AuthResult = 64,      // 1 ok, 2 byte role, 3 reason text, 4 issued account token,
                          // 5 session ticket, 6 user id, 7 int server time
    LobbyJoined = 65,     // 1 lobby name
    GoToGameServer = 66,  // 1 byte operation (the request it answers), 2 room name, 3 address
    JoinFailed = 67,      // 1 byte operation, 2 int code, 3 message
    RoomJoined = 68,      // 1 room name, 2 int own actor, 3 array of actors, 4 int master actor,
                          // 5 table properties, 6 byte max players, 7 open, 8 visible
    RoomLeft = 69,        // (nothing)
    PlayerEntered = 70,   // 1 actor
    PlayerLeft = 71,      // 1 int actor number, 2 became inactive, 3 int master actor
    Event = 72,           // 1 byte code, 2 content, 3 int sender actor (0 = the server)
    ServerTimeReply = 73, // 1 int server time, 2 long client stamp
    Refused = 74,         // 1 byte message type refused, 2 byte reason, 3 text
    RoomFlags = 75,       // 1 open, 2 visible
};

// An actor in RoomJoined / PlayerEntered: a dictionary 1 int number, 2 user id (empty unless
// the room publishes user ids), 3 player name, 4 inactive.
namespace actor {
constexpr std::uint8_t kNumber = 1, kUserId = 2, kName = 3, kInactive = 4;
}

enum class Role : std::uint8_t { None = 0, Master = 1, GameServer = 2 };

enum class LobbyType : std::uint8_t { Default = 0, SqlLobby = 2 };

enum class MatchMode : std::uint8_t { FillRoom = 0, SerialMatching = 1, RandomMatching = 2 };

enum class Receivers : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };

// Codes of JoinFailed.
enum ErrorCode : std::int32_t {
    kInvalidOperation = -2,
    kOperationNotAllowedInCurrentState = -3,
    kInvalidParameter = -6,
    kServerFull = 32762,
    kNoRandomMatchFound = 32760,
    kGameDoesNotExist = 32758,
    kGameFull = 32765,
    kGameClosed = 32764,
    kGameIdAlreadyExists = 32766,
    kRejoinerNotFound = 32748,
    kAlreadyActive = 32746, // the user is already active in that room
    kTooManyRooms = 32700,  // the address or connection created rooms too fast; try again later
};

// Reasons of Refused.
enum class RefuseReason : std::uint8_t {
    NotAuthenticated = 1,
    RateLimited = 2,
    WrongRole = 3,
    BadRequest = 4,
    NotInRoom = 5,
};

} // namespace svc::proto
