#include "server/service/Service.h"

#include "game/online/service/Codec.h"

#include <openssl/rand.h>

#include <algorithm>

namespace srv {

using svc::Dict;
using svc::Value;
using namespace svc::proto;

namespace {

// Typed, bounded reads of one message's fields; the first problem is kept for the reply.
class Fields {
public:
    explicit Fields(const Dict& d) : m_D(d) {}

    // An absent or nil field gives an empty string and is an error only when required. A required
    // field that is present but empty passes, so a caller that needs some text must test for it.
    // The limit counts bytes, not characters.
    std::string Text(std::uint8_t key, std::size_t maxLength, bool required = false) {
        const Value* v = m_D.Find(key);
        if (!v || v->IsNil()) {
            if (required) Fail(key, "is missing");
            return {};
        }
        const std::string* s = v->As<std::string>();
        if (!s) {
            Fail(key, "must be a string");
            return {};
        }
        if (s->size() > maxLength) {
            Fail(key, "is longer than " + std::to_string(maxLength) + " bytes");
            return {};
        }
        return *s;
    }
    // Both bounds are inclusive. On an error the fallback comes back and the error is kept, so a
    // handler can read all its fields in a row and test Ok once, before it acts on them. With
    // bounds 0..255 a value of 256 gives the fallback and an error.
    std::int64_t Int(std::uint8_t key, std::int64_t lo, std::int64_t hi, std::int64_t fallback,
                     bool required = false) {
        const Value* v = m_D.Find(key);
        if (!v || v->IsNil()) {
            if (required) Fail(key, "is missing");
            return fallback;
        }
        auto n = v->Integer();
        if (!n) {
            Fail(key, "must be an integer");
            return fallback;
        }
        if (*n < lo || *n > hi) {
            Fail(key, "is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
            return fallback;
        }
        return *n;
    }
    bool Bool(std::uint8_t key, bool fallback) {
        const Value* v = m_D.Find(key);
        if (!v || v->IsNil()) return fallback;
        const bool* b = v->As<bool>();
        if (!b) {
            Fail(key, "must be a bool");
            return fallback;
        }
        return *b;
    }
    // A table of text keys whose values are strings, ints or bools of bounded size.
    svc::Table Properties(std::uint8_t key) {
        const Value* v = m_D.Find(key);
        if (!v || v->IsNil()) return {};
        const svc::Table* t = v->As<svc::Table>();
        // An empty dictionary has no keys that could be of the wrong type, so it passes as an
        // empty property table.
        const Dict* empty = v->As<Dict>();
        if (empty && empty->Empty()) return {};
        if (!t) {
            Fail(key, "must be a table of properties");
            return {};
        }
        if (t->Size() > kMaxProperties) {
            Fail(key, "has more than " + std::to_string(kMaxProperties) + " properties");
            return {};
        }
        // One bad entry rejects the whole table, so a caller gets either everything the client
        // sent or nothing.
        for (const auto& [k, value] : *t) {
            if (k.empty() || k.size() > kMaxPropertyKeyLength) {
                Fail(key, "has a property name that is empty or too long");
                return {};
            }
            auto type = value.GetType();
            if (type == Value::Type::String) {
                if (value.As<std::string>()->size() > kMaxPropertyValueLength) {
                    Fail(key,
                         "property \"" + k + "\" is longer than " + std::to_string(kMaxPropertyValueLength));
                    return {};
                }
            } else if (type != Value::Type::Int && type != Value::Type::Byte && type != Value::Type::Long &&
                       type != Value::Type::Bool && type != Value::Type::Float) {
                Fail(key, "property \"" + k + "\" must be text, a number or a bool");
                return {};
            }
        }
        return *t;
    }
    std::vector<std::string> Names(std::uint8_t key) {
        const Value* v = m_D.Find(key);
        if (!v || v->IsNil()) return {};
        const svc::Array* a = v->As<svc::Array>();
        if (!a || a->size() > kMaxProperties) {
            Fail(key, "must be an array of at most " + std::to_string(kMaxProperties) + " names");
            return {};
        }
        std::vector<std::string> names;
        for (const auto& item : *a) {
            const std::string* s = item.As<std::string>();
            if (!s || s->empty() || s->size() > kMaxPropertyKeyLength) {
                Fail(key, "must hold property names");
                return {};
            }
            names.push_back(*s);
        }
        return names;
    }
    bool Ok() const { return m_Error.empty(); }
    const std::string& Error() const { return m_Error; }

private:
    void Fail(std::uint8_t key, const std::string& what) {
        // An empty text doubles as the sign of success, which works because each failure text
        // begins with "field", as in "field 3 is missing".
        if (m_Error.empty()) m_Error = "field " + std::to_string(key) + " " + what;
    }
    // Only a reference is held, so the message must outlive this reader.
    const Dict& m_D;
    std::string m_Error;
};

// A user id is printable ASCII without spaces or quotes: it appears in logs and records.
bool ValidUserId(const std::string& id) {
    if (id.empty() || id.size() > kMaxUserIdLength) return false;
    // Explicit ranges instead of isalnum keep the answer independent of the locale, and bytes
    // outside ASCII fail whether char is signed or not.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c == ':' || c == '@';
    });
}

// With publishing off the user id key stays in place with an empty string, so an actor entry has
// the same keys either way.
Value ActorValue(const Actor& a, bool publishUserId) {
    return Dict{{actor::kNumber, Value(static_cast<std::int32_t>(a.Number))},
                {actor::kUserId, Value(publishUserId ? a.UserId : std::string())},
                {actor::kName, Value(a.Name)},
                {actor::kInactive, Value(a.Inactive)}};
}

// What a room's properties cost it: names, and text values by their length, other values
// by 8 bytes each.
std::size_t PropertyBytes(const svc::Table& props) {
    // For example {"C0": "abcde", "n": 7} costs 2 + 5 for the text and 1 + 8 for the number, 16
    // bytes in all.
    std::size_t bytes = 0;
    for (const auto& [k, value] : props) {
        const std::string* text = value.As<std::string>();
        bytes += k.size() + (text ? text->size() : 8);
    }
    return bytes;
}

std::uint8_t TypeByte(Msg m) {
    return static_cast<std::uint8_t>(m);
}

std::string_view C0Of(const Room& room) {
    const std::string* c0 = room.Properties.String("C0");
    return c0 ? std::string_view(*c0) : std::string_view();
}

} // namespace

// By the time the address buckets are set up the `options` parameter has been moved from, so the
// rate is read from m_Options, which has to be declared before m_RoomsPerAddress in the class.
// m_Start is the zero point of ServerTime.
Service::Service(ServiceOptions options, GameHooks& game, EventLog& log)
    : m_Options(std::move(options)), m_Game(game), m_Log(log), m_Start(Clock::now()),
      m_RoomsPerAddress(m_Options.RoomsPerAddress), m_Random(std::random_device{}()) {}

Service::~Service() = default;

// Each byte becomes two hex digits, high half first, so 12 bytes give a room name of 24 characters
// and 24 bytes a ticket of 48.
std::string Service::NewId(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
        for (auto& b : raw)
            b = static_cast<unsigned char>(m_Random());
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

// Milliseconds since this service was constructed, cut to 32 bits. The value turns negative after
// about 24.8 days and passes 0 again after about 49.7, so two times are to be compared by their
// wrapped difference and not by which is larger.
std::int32_t Service::ServerTime() const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_Start).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void Service::OnOpen(const std::shared_ptr<Connection>& connection) {
    Session s;
    s.Conn = connection;
    s.OpenedAt = Clock::now();
    // The bucket starts full, so a new connection may spend its whole burst at once. TokensAt is
    // set with it, as the first refill is measured from there.
    s.Tokens = m_Options.RequestBurst;
    s.TokensAt = s.OpenedAt;
    m_Sessions.emplace(connection->Id(), std::move(s));
    m_Log.Write("connection.open", {{"conn", static_cast<std::int64_t>(connection->Id())},
                                    {"addr", std::string_view(connection->RemoteAddress())}});
}

// A dropped connection leaves its room as an inactive player, so the user can come back as the
// same actor while the player time-to-live lasts. The session is erased last because leaving,
// logging and the game's hook come before it and `s` refers into the map. An id without a session,
// as on a second close, does nothing.
void Service::OnClose(Connection& connection, std::string_view reason) {
    auto it = m_Sessions.find(connection.Id());
    if (it == m_Sessions.end()) return;
    Session& s = it->second;
    if (!s.RoomName.empty()) {
        if (Room* room = FindRoom(s.RoomName)) {
            // The place is given up only if it still carries this connection's id, so an actor
            // held by another session is left alone.
            if (Actor* a = room->FindActor(s.ActorNumber); a && a->SessionId == connection.Id())
                LeaveRoom(&s, *room, *a, true);
        }
    }
    m_Log.Write("connection.close", {{"conn", static_cast<std::int64_t>(connection.Id())},
                                     {"user", std::string_view(s.UserId)},
                                     {"reason", reason}});
    m_Game.OnSessionClosed(connection.Id());
    m_Sessions.erase(it);
}

bool Service::TakeToken(Session& s, Clock::time_point now) {
    double elapsed = std::chrono::duration<double>(now - s.TokensAt).count();
    s.TokensAt = now;
    s.Tokens = std::min(m_Options.RequestBurst, s.Tokens + elapsed * m_Options.RequestsPerSecond);
    if (s.Tokens < 1) return false;
    s.Tokens -= 1;
    return true;
}

void Service::OnFrame(Connection& connection, std::string_view frame) {
    Session* s = FindSession(connection.Id());
    if (!s) return;
    auto now = Clock::now();
    // Both limits come before the frame is decoded: a connection that has not signed in may
    // cost the server only a small, fixed amount of decoding, and one over its rate nothing.
    if (s->Auth != AuthState::Done) {
        ++s->FramesBeforeSignIn;
        s->BytesBeforeSignIn += frame.size();
        if (s->FramesBeforeSignIn > m_Options.MaxFramesBeforeSignIn ||
            s->BytesBeforeSignIn > m_Options.MaxBytesBeforeSignIn) {
            m_Log.Write("connection.flood", {{"conn", static_cast<std::int64_t>(connection.Id())},
                                             {"frames", static_cast<std::int64_t>(s->FramesBeforeSignIn)},
                                             {"bytes", static_cast<std::int64_t>(s->BytesBeforeSignIn)}});
            connection.Close("too much before sign-in: at most " +
                             std::to_string(m_Options.MaxFramesBeforeSignIn) + " frames and " +
                             std::to_string(m_Options.MaxBytesBeforeSignIn) + " bytes");
            return;
        }
    }
    bool allowed = TakeToken(*s, now);
    // Over the rate the request is dropped unread, and the client told once a second at most
    // (which needs its type, so only then is the frame decoded).
    if (!allowed && now - s->LastRefusal <= std::chrono::seconds(1)) return;
    svc::DecodeResult decoded = svc::Decode(frame);
    if (!decoded.value) {
        m_Log.Write("frame.malformed", {{"conn", static_cast<std::int64_t>(connection.Id())},
                                        {"error", std::string_view(decoded.error)}});
        connection.Close("malformed frame: " + decoded.error);
        return;
    }
    Dict* msg = decoded.value->As<Dict>();
    auto type = msg ? msg->Integer(0) : std::nullopt;
    if (!msg || !type || *type < 0 || *type > 255) {
        connection.Close("malformed frame: not a message dictionary with its type in key 0");
        return;
    }
    if (!allowed) {
        s->LastRefusal = now;
        Refuse(*s, static_cast<std::uint8_t>(*type), RefuseReason::RateLimited, "too many requests");
        return;
    }
    Dispatch(*s, *msg);
}

void Service::Dispatch(Session& s, Dict& msg) {
    auto type = static_cast<std::uint8_t>(*msg.Integer(0));
    if (type == TypeByte(Msg::Authenticate)) return OnAuthenticate(s, msg);
    if (s.Auth != AuthState::Done) {
        Refuse(s, type, RefuseReason::NotAuthenticated, "sign in first");
        return;
    }
    switch (static_cast<Msg>(type)) {
    case Msg::JoinLobby:
        return OnJoinLobby(s, msg);
    case Msg::JoinRandomRoom:
        return OnJoinRandom(s, msg);
    case Msg::CreateRoom:
        return OnCreateRoom(s, msg);
    case Msg::JoinRoom:
        return OnJoinRoom(s, msg);
    case Msg::LeaveRoom:
        return OnLeaveRoom(s, msg);
    case Msg::SetRoomFlags:
        return OnSetRoomFlags(s, msg);
    case Msg::RaiseEvent:
        return OnRaiseEvent(s, msg);
    case Msg::Operation:
        return OnOperation(s, msg);
    case Msg::ServerTime:
        return OnServerTime(s, msg);
    default:
        Refuse(s, type, RefuseReason::BadRequest, "unknown message type " + std::to_string(type));
    }
}

void Service::OnAuthenticate(Session& s, const Dict& msg) {
    // Pending counts as well as Done, so a second request cannot start another sign-in while the
    // first one waits for its answer.
    if (s.Auth != AuthState::None) {
        Refuse(s, TypeByte(Msg::Authenticate), RefuseReason::BadRequest, "already signed in");
        return;
    }
    // The reply goes out before the close, so that the client can learn the reason. The log gets
    // the same reason, with the connection id, since the user id may not have been read or checked
    // yet.
    auto fail = [&](std::string_view reason) {
        Send(s, Dict{{0, Value(TypeByte(Msg::AuthResult))}, {1, Value(false)}, {3, Value(reason)}});
        m_Log.Write("auth.refused", {{"conn", static_cast<std::int64_t>(s.Conn->Id())}, {"reason", reason}});
        s.Conn->Close("authentication failed");
    };
    Fields f(msg);
    std::int64_t version = f.Int(1, 0, INT32_MAX, 0, true);
    // Tested before the other fields are read, so that a client speaking another version is told
    // so and does not get a complaint about a field that its version may lay out differently. A
    // missing or mistyped version falls through to the general field error below.
    if (f.Ok() && version != kVersion)
        return fail("protocol version " + std::to_string(version) + " is not supported; this server speaks " +
                    std::to_string(kVersion));
    // A value outside 1..2 is caught before the cast. The fallback only fills the variable until
    // the Ok test below ends the sign-in.
    auto role = static_cast<Role>(f.Int(2, 1, 2, 1, true));
    std::string userId = f.Text(3, kMaxUserIdLength, true);
    std::string postData = f.Text(4, kMaxPostDataLength);
    std::string token = f.Text(5, kMaxTokenLength);
    std::string name = f.Text(6, kMaxNameLength);
    std::string appVersion = f.Text(7, kMaxNameLength);
    std::string ticket = f.Text(8, kMaxTokenLength);
    std::string credential = f.Text(9, kMaxPostDataLength);
    if (!f.Ok()) return fail("bad sign-in request: " + f.Error());
    if (!ValidUserId(userId))
        return fail("bad sign-in request: the user id has characters outside [A-Za-z0-9_.:@-]");

    // Here the ticket stands in for the account check, so the game's SignIn hook is not called.
    // The ticket must have been issued to the same user id by the master branch below, in this
    // same service object. It is looked up and not removed, so it serves further sign-ins, such as
    // one after a dropped connection, until it expires or a new master sign-in replaces it.
    if (role == Role::GameServer) {
        if (!m_Options.GameServerRole) return fail("this server holds no game-server role");
        auto it = m_Tickets.find(ticket);
        if (ticket.empty() || it == m_Tickets.end() || it->second.UserId != userId ||
            it->second.ExpiresAt < Clock::now())
            return fail("session ticket unknown or expired: sign in on the master again");
        s.Auth = AuthState::Done;
        s.Role = Role::GameServer;
        s.UserId = userId;
        s.Name = name.empty() ? it->second.Name : name;
        Send(s, Dict{{0, Value(TypeByte(Msg::AuthResult))},
                     {1, Value(true)},
                     {2, Value(static_cast<std::uint8_t>(Role::GameServer))},
                     {6, Value(userId)},
                     {7, Value(ServerTime())}});
        m_Log.Write("auth.ok", {{"conn", static_cast<std::int64_t>(s.Conn->Id())},
                                {"user", std::string_view(userId)},
                                {"role", std::string_view("game")}});
        return;
    }
    if (!m_Options.MasterRole) return fail("this server holds no master role");
    // Set before the hook is called: should `done` run within the call, setting Pending afterwards
    // would overwrite its Done.
    s.Auth = AuthState::Pending;
    SignInRequest req{s.Conn->Id(), userId, postData,   token,
                      credential,   name,   appVersion, s.Conn->RemoteAddress()};
    std::uint64_t id = s.Conn->Id();
    // The callback keeps the connection's id and not a pointer to the session, because the
    // connection may close before the answer arrives. The lookup then finds nothing and the result
    // is dropped. The user id and name are captured by value, as this function's locals are gone
    // by then.
    m_Game.SignIn(req, [this, id, userId, name](SignInResult result) {
        Session* session = FindSession(id);
        if (!session) return;
        if (!result.Ok) {
            Send(*session,
                 Dict{{0, Value(TypeByte(Msg::AuthResult))}, {1, Value(false)}, {3, Value(result.Reason)}});
            m_Log.Write("auth.refused", {{"conn", static_cast<std::int64_t>(id)},
                                         {"user", std::string_view(userId)},
                                         {"reason", std::string_view(result.Reason)}});
            session->Conn->Close("authentication failed");
            return;
        }
        session->Auth = AuthState::Done;
        session->Role = Role::Master;
        session->UserId = userId;
        // A name sent by the client wins over the account's nickname. It is stored in the ticket
        // too, so the game-server sign-in can fall back on it.
        session->Name = name.empty() ? result.Nickname : name;
        // One ticket per user: a new master sign-in replaces the previous one.
        if (auto old = m_TicketOfUser.find(userId); old != m_TicketOfUser.end()) m_Tickets.erase(old->second);
        std::string fresh = NewId(24);
        m_Tickets[fresh] =
            Ticket{userId, session->Name, Clock::now() + std::chrono::milliseconds(m_Options.TicketTtlMs)};
        // Both maps have to change together: this one tells the next sign-in which ticket to
        // withdraw.
        m_TicketOfUser[userId] = fresh;
        Send(*session, Dict{{0, Value(TypeByte(Msg::AuthResult))},
                            {1, Value(true)},
                            {2, Value(static_cast<std::uint8_t>(Role::Master))},
                            {4, Value(result.IssuedToken)},
                            {5, Value(fresh)},
                            {6, Value(userId)},
                            {7, Value(ServerTime())}});
        m_Log.Write("auth.ok", {{"conn", static_cast<std::int64_t>(id)},
                                {"user", std::string_view(userId)},
                                {"role", std::string_view("master")},
                                {"new_account", !result.IssuedToken.empty()}});
    });
}

void Service::OnJoinLobby(Session& s, const Dict& msg) {
    if (s.Role != Role::Master) {
        Refuse(s, TypeByte(Msg::JoinLobby), RefuseReason::WrongRole, "lobbies live on the master");
        return;
    }
    Fields f(msg);
    std::string lobby = f.Text(1, kMaxLobbyNameLength);
    // The value is not kept; the read makes a wrong type or range fail the request.
    f.Int(2, 0, 255, 0);
    if (!f.Ok()) return Refuse(s, TypeByte(Msg::JoinLobby), RefuseReason::BadRequest, f.Error());
    s.Lobby = lobby;
    s.InLobby = true;
    Send(s, Dict{{0, Value(TypeByte(Msg::LobbyJoined))}, {1, Value(lobby)}});
    // Called after the reply is sent, so whatever the game pushes from this hook follows
    // LobbyJoined.
    m_Game.OnLobbyJoined(SessionRef{s.Conn->Id(), s.UserId, s.Role});
}

void Service::OnJoinRandom(Session& s, const Dict& msg) {
    if (s.Role != Role::Master) {
        Refuse(s, TypeByte(Msg::JoinRandomRoom), RefuseReason::WrongRole, "matchmaking lives on the master");
        return;
    }
    Fields f(msg);
    std::string lobby = f.Text(1, kMaxLobbyNameLength);
    f.Int(2, 0, 255, 0);
    svc::Table filter = f.Properties(3);
    int maxPlayers = static_cast<int>(f.Int(4, 0, 255, 0));
    auto mode = static_cast<MatchMode>(f.Int(5, 0, 2, 0));
    if (!f.Ok()) return JoinFailed(s, Msg::JoinRandomRoom, kInvalidParameter, f.Error());
    // Properties also lets numbers and bools through, which the directory never matches. Refusing
    // them here tells the client that the filter is wrong, where the search would only report that
    // no room was found.
    for (const auto& [key, value] : filter)
        if (!value.As<std::string>())
            return JoinFailed(s, Msg::JoinRandomRoom, kInvalidParameter, "filter values must be text");
    Room* room = m_Directory.Find(lobby, filter, maxPlayers, mode, m_Random());
    if (!room) return JoinFailed(s, Msg::JoinRandomRoom, kNoRandomMatchFound, "No match found");
    // No place is reserved. The room may fill up or close before the client reaches the
    // game-server role, and OnJoinRoom checks both again there.
    Send(s, Dict{{0, Value(TypeByte(Msg::GoToGameServer))},
                 {1, Value(TypeByte(Msg::JoinRandomRoom))},
                 {2, Value(room->Name)},
                 {3, Value(m_Options.GameServerAddress)}});
}

void Service::OnCreateRoom(Session& s, const Dict& msg) {
    Fields f(msg);
    std::string name = f.Text(1, kMaxRoomNameLength);
    int maxPlayers = static_cast<int>(f.Int(2, 0, 255, 0));
    bool visible = f.Bool(3, true);
    bool open = f.Bool(4, true);
    bool publish = f.Bool(5, false);
    svc::Table props = f.Properties(6);
    std::vector<std::string> lobbyProps = f.Names(7);
    std::string lobby = f.Text(8, kMaxLobbyNameLength);
    f.Int(9, 0, 255, 0);
    if (!f.Ok()) return JoinFailed(s, Msg::CreateRoom, kInvalidParameter, f.Error());
    // A room is kept for the empty-room time-to-live after its last player left: what it may
    // hold is bounded, and both roles refuse more, the master before the client moves.
    if (std::size_t bytes = PropertyBytes(props); bytes > m_Options.MaxRoomPropertyBytes)
        return JoinFailed(s, Msg::CreateRoom, kInvalidParameter,
                          "room properties of " + std::to_string(bytes) + " bytes; at most " +
                              std::to_string(m_Options.MaxRoomPropertyBytes) + " allowed");
    if (maxPlayers == 0 || maxPlayers > kMaxPlayersPerRoom) maxPlayers = kMaxPlayersPerRoom;
    if (std::string refusal = m_Game.CheckRoom(props); !refusal.empty())
        return JoinFailed(s, Msg::CreateRoom, kInvalidParameter, refusal);
    if (s.Role == Role::Master) {
        if (!name.empty() && FindRoom(name))
            return JoinFailed(s, Msg::CreateRoom, kGameIdAlreadyExists,
                              "A game with this name exists already");
        if (name.empty()) name = NewId(12);
        Send(s, Dict{{0, Value(TypeByte(Msg::GoToGameServer))},
                     {1, Value(TypeByte(Msg::CreateRoom))},
                     {2, Value(name)},
                     {3, Value(m_Options.GameServerAddress)}});
        return;
    }
    if (!s.RoomName.empty())
        return JoinFailed(s, Msg::CreateRoom, kOperationNotAllowedInCurrentState, "Leave the room first");
    if (name.empty()) name = NewId(12);
    if (FindRoom(name))
        return JoinFailed(s, Msg::CreateRoom, kGameIdAlreadyExists, "A game with this name exists already");
    // Counted where the room is made (the game-server role), per connection and per address.
    auto now = Clock::now();
    if (!s.RoomsCreated.Take(m_Options.RoomsPerSession, now) ||
        !m_RoomsPerAddress.Take(s.Conn->RemoteAddress(), now)) {
        m_Log.Write("room.limited", {{"user", std::string_view(s.UserId)},
                                     {"addr", std::string_view(s.Conn->RemoteAddress())}});
        return JoinFailed(s, Msg::CreateRoom, kTooManyRooms,
                          "Too many rooms created in a short time; try again in a minute");
    }
    auto room = std::make_unique<Room>();
    room->Name = name;
    room->Lobby = lobby;
    room->MaxPlayers = maxPlayers;
    room->Open = open;
    room->Visible = visible;
    room->PublishUserId = publish;
    room->Properties = std::move(props);
    room->LobbyProperties = std::move(lobbyProps);
    room->Sequence = ++m_RoomSequence;
    Actor a;
    a.Number = room->NextActor++;
    a.SessionId = s.Conn->Id();
    a.UserId = s.UserId;
    a.Name = s.Name;
    room->Actors.push_back(a);
    Room& r = *room;
    m_Rooms.emplace(name, std::move(room));
    s.RoomName = name;
    s.ActorNumber = a.Number;
    m_Directory.Update(r);
    const std::string* c0 = r.Properties.String("C0");
    m_Log.Write("room.create", {{"room", std::string_view(name)},
                                {"user", std::string_view(s.UserId)},
                                {"lobby", std::string_view(lobby)},
                                {"C0", c0 ? std::string_view(*c0) : std::string_view()}});
    SendRoomJoined(s, r);
    m_Game.OnRoomChange({RoomChange::Kind::Joined, r.Name, C0Of(r), a.Number, a.UserId, a.SessionId});
}

void Service::OnJoinRoom(Session& s, const Dict& msg) {
    Fields f(msg);
    std::string name = f.Text(1, kMaxRoomNameLength, true);
    bool rejoin = f.Bool(2, false);
    if (!f.Ok()) return JoinFailed(s, Msg::JoinRoom, kInvalidParameter, f.Error());
    Room* room = FindRoom(name);
    if (!room) return JoinFailed(s, Msg::JoinRoom, kGameDoesNotExist, "Game does not exist");
    if (s.Role == Role::Master) {
        Send(s, Dict{{0, Value(TypeByte(Msg::GoToGameServer))},
                     {1, Value(TypeByte(Msg::JoinRoom))},
                     {2, Value(room->Name)},
                     {3, Value(m_Options.GameServerAddress)}});
        return;
    }
    if (!s.RoomName.empty())
        return JoinFailed(s, Msg::JoinRoom, kOperationNotAllowedInCurrentState, "Leave the room first");
    Actor* existing = room->FindUser(s.UserId);
    if (existing && !existing->Inactive)
        return JoinFailed(s, Msg::JoinRoom, kAlreadyActive, "The user is already active in this room");
    if (existing) {
        // Back within the player time-to-live: the same actor number, active again.
        existing->Inactive = false;
        existing->SessionId = s.Conn->Id();
        existing->Name = s.Name;
        s.RoomName = room->Name;
        s.ActorNumber = existing->Number;
        room->EmptyUntil.reset();
        m_Directory.Update(*room);
        m_Log.Write("room.rejoin", {{"room", std::string_view(room->Name)},
                                    {"user", std::string_view(s.UserId)},
                                    {"actor", static_cast<std::int64_t>(existing->Number)}});
        SendRoomJoined(s, *room);
        BroadcastToRoom(
            *room,
            Dict{{0, Value(TypeByte(Msg::PlayerEntered))}, {1, ActorValue(*existing, room->PublishUserId)}},
            existing->Number);
        m_Game.OnRoomChange({RoomChange::Kind::Rejoined, room->Name, C0Of(*room), existing->Number,
                             existing->UserId, existing->SessionId});
        return;
    }
    if (rejoin)
        return JoinFailed(s, Msg::JoinRoom, kRejoinerNotFound, "No inactive player of this user in the room");
    if (!room->Open) return JoinFailed(s, Msg::JoinRoom, kGameClosed, "Game closed");
    if (room->IsFull()) return JoinFailed(s, Msg::JoinRoom, kGameFull, "Game full");
    Actor a;
    a.Number = room->NextActor++;
    a.SessionId = s.Conn->Id();
    a.UserId = s.UserId;
    a.Name = s.Name;
    room->Actors.push_back(a);
    room->EmptyUntil.reset();
    s.RoomName = room->Name;
    s.ActorNumber = a.Number;
    m_Directory.Update(*room);
    m_Log.Write("room.join", {{"room", std::string_view(room->Name)},
                              {"user", std::string_view(s.UserId)},
                              {"actor", static_cast<std::int64_t>(a.Number)}});
    SendRoomJoined(s, *room);
    BroadcastToRoom(*room,
                    Dict{{0, Value(TypeByte(Msg::PlayerEntered))}, {1, ActorValue(a, room->PublishUserId)}},
                    a.Number);
    m_Game.OnRoomChange({RoomChange::Kind::Joined, room->Name, C0Of(*room), a.Number, a.UserId, a.SessionId});
}

void Service::OnLeaveRoom(Session& s, const Dict& msg) {
    Fields f(msg);
    bool inactive = f.Bool(1, false);
    if (!f.Ok()) return Refuse(s, TypeByte(Msg::LeaveRoom), RefuseReason::BadRequest, f.Error());
    Room* room = s.RoomName.empty() ? nullptr : FindRoom(s.RoomName);
    Actor* a = room ? room->FindActor(s.ActorNumber) : nullptr;
    // An actor is looked up only through a found room, so past this line both pointers are set. A
    // stale room name or actor number ends here as well.
    if (!a) return Refuse(s, TypeByte(Msg::LeaveRoom), RefuseReason::NotInRoom, "not in a room");
    LeaveRoom(&s, *room, *a, inactive);
    Send(s, Dict{{0, Value(TypeByte(Msg::RoomLeft))}});
}

void Service::LeaveRoom(Session* s, Room& room, Actor& actor, bool inactive) {
    int number = actor.Number;
    std::string userId = actor.UserId;
    bool keep = inactive && m_Options.PlayerTtlMs > 0;
    if (s) {
        s->RoomName.clear();
        s->ActorNumber = 0;
    }
    m_Log.Write("room.leave", {{"room", std::string_view(room.Name)},
                               {"user", std::string_view(actor.UserId)},
                               {"actor", static_cast<std::int64_t>(number)},
                               {"inactive", keep}});
    if (keep) {
        actor.Inactive = true;
        actor.SessionId = 0;
        actor.InactiveUntil = Clock::now() + std::chrono::milliseconds(m_Options.PlayerTtlMs);
    } else {
        room.Actors.erase(std::remove_if(room.Actors.begin(), room.Actors.end(),
                                         [&](const Actor& a) { return a.Number == number; }),
                          room.Actors.end());
    }
    if (room.ActiveCount() == 0 && !room.EmptyUntil)
        room.EmptyUntil = Clock::now() + std::chrono::milliseconds(std::max(0, m_Options.EmptyRoomTtlMs));
    m_Directory.Update(room);
    BroadcastToRoom(room,
                    Dict{{0, Value(TypeByte(Msg::PlayerLeft))},
                         {1, Value(static_cast<std::int32_t>(number))},
                         {2, Value(keep)},
                         {3, Value(static_cast<std::int32_t>(room.MasterActor()))}},
                    number);
    m_Game.OnRoomChange(
        {keep ? RoomChange::Kind::Inactive : RoomChange::Kind::Left, room.Name, C0Of(room), number, userId});
}

void Service::RemoveActor(Room& room, int number) {
    std::string userId;
    if (const Actor* a = room.FindActor(number)) userId = a->UserId;
    room.Actors.erase(std::remove_if(room.Actors.begin(), room.Actors.end(),
                                     [&](const Actor& a) { return a.Number == number; }),
                      room.Actors.end());
    m_Directory.Update(room);
    BroadcastToRoom(room,
                    Dict{{0, Value(TypeByte(Msg::PlayerLeft))},
                         {1, Value(static_cast<std::int32_t>(number))},
                         {2, Value(false)},
                         {3, Value(static_cast<std::int32_t>(room.MasterActor()))}},
                    number);
    m_Game.OnRoomChange({RoomChange::Kind::Left, room.Name, C0Of(room), number, userId});
}

void Service::OnSetRoomFlags(Session& s, const Dict& msg) {
    Room* room = s.RoomName.empty() ? nullptr : FindRoom(s.RoomName);
    if (!room) return Refuse(s, TypeByte(Msg::SetRoomFlags), RefuseReason::NotInRoom, "not in a room");
    Fields f(msg);
    // An absent flag keeps its present value, so a client can send just the one it wants to
    // change.
    room->Open = f.Bool(1, room->Open);
    room->Visible = f.Bool(2, room->Visible);
    if (!f.Ok()) return Refuse(s, TypeByte(Msg::SetRoomFlags), RefuseReason::BadRequest, f.Error());
    m_Directory.Update(*room);
    // Actor numbers start at 1, so 0 leaves nobody out and the sender gets the new flags too.
    BroadcastToRoom(
        *room, Dict{{0, Value(TypeByte(Msg::RoomFlags))}, {1, Value(room->Open)}, {2, Value(room->Visible)}},
        0);
}

void Service::OnRaiseEvent(Session& s, Dict& msg) {
    Room* room = s.RoomName.empty() ? nullptr : FindRoom(s.RoomName);
    if (!room) return Refuse(s, TypeByte(Msg::RaiseEvent), RefuseReason::NotInRoom, "events need a room");
    Fields f(msg);
    auto code = static_cast<std::uint8_t>(f.Int(1, 0, 255, 0, true));
    auto receivers = static_cast<Receivers>(f.Int(3, 0, 2, 0));
    bool reliable = f.Bool(4, true);
    if (!f.Ok()) return Refuse(s, TypeByte(Msg::RaiseEvent), RefuseReason::BadRequest, f.Error());
    // The content moves from the request into the event: relayed as it came, never copied.
    Value* content = msg.Find(2);
    static const Value kNoContent;
    if (!m_Game.OnRoomEvent(SessionRef{s.Conn->Id(), s.UserId, s.Role, room->Name, s.ActorNumber}, code,
                            content ? *content : kNoContent))
        return;
    Dict event;
    event.Reserve(4);
    event.Set(0, Value(TypeByte(Msg::Event)));
    event.Set(1, Value(code));
    event.Set(2, content ? std::move(*content) : Value());
    event.Set(3, Value(static_cast<std::int32_t>(s.ActorNumber)));
    auto frame = std::make_shared<const std::string>(svc::Encode(Value(std::move(event))));
    int master = receivers == Receivers::MasterClient ? room->MasterActor() : 0;
    for (const Actor& a : room->Actors) {
        if (a.Inactive) continue;
        bool to = receivers == Receivers::All ||
                  (receivers == Receivers::Others && a.Number != s.ActorNumber) ||
                  (receivers == Receivers::MasterClient && a.Number == master);
        if (!to) continue;
        if (Session* target = FindSession(a.SessionId)) target->Conn->Send(frame, reliable);
    }
}

void Service::OnOperation(Session& s, const Dict& msg) {
    Fields f(msg);
    auto op = f.Int(1, 0, 255, 0, true);
    if (!f.Ok()) return Refuse(s, TypeByte(Msg::Operation), RefuseReason::BadRequest, f.Error());
    if (op != 100)
        return Refuse(s, TypeByte(Msg::Operation), RefuseReason::BadRequest,
                      "unknown operation " + std::to_string(op));
    const Value* p = msg.Find(2);
    const Dict* params = p ? p->As<Dict>() : nullptr;
    if (!params)
        return Refuse(s, TypeByte(Msg::Operation), RefuseReason::BadRequest,
                      "field 2 must be a parameter dictionary");
    m_Game.OnOperation(SessionRef{s.Conn->Id(), s.UserId, s.Role, s.RoomName, s.ActorNumber}, *params);
}

void Service::OnServerTime(Session& s, const Dict& msg) {
    Fields f(msg);
    // The stamp goes back unchanged next to the server's time, so the client can match the reply
    // to its request and measure the round trip. An absent or unusable stamp comes back as 0 and
    // is not refused.
    std::int64_t stamp = f.Int(1, INT64_MIN, INT64_MAX, 0);
    Send(s, Dict{{0, Value(TypeByte(Msg::ServerTimeReply))}, {1, Value(ServerTime())}, {2, Value(stamp)}});
}

void Service::Send(Session& s, const Dict& msg, bool reliable) {
    s.Conn->Send(std::make_shared<const std::string>(svc::Encode(Value(msg))), reliable);
}

// Names the type of the message it answers, so the client can tell which request failed. The
// connection stays open; callers that want it closed do that themselves.
void Service::Refuse(Session& s, std::uint8_t type, RefuseReason reason, std::string_view text) {
    Send(s, Dict{{0, Value(TypeByte(Msg::Refused))},
                 {1, Value(type)},
                 {2, Value(static_cast<std::uint8_t>(reason))},
                 {3, Value(text)}});
}

// Random joins, creates and joins by name share this reply, so it carries the operation it belongs
// to. The session is left as it was and the client may try again.
void Service::JoinFailed(Session& s, Msg op, std::int32_t code, std::string_view message) {
    Send(s, Dict{{0, Value(TypeByte(Msg::JoinFailed))},
                 {1, Value(TypeByte(op))},
                 {2, Value(code)},
                 {3, Value(message)}});
}

// The session's ActorNumber must be set and the actor be in the room before this is called, since
// both go into the message. Inactive actors are listed too, with their flag, so the client knows
// which places are being kept.
void Service::SendRoomJoined(Session& s, Room& room) {
    svc::Array actors;
    for (const Actor& a : room.Actors)
        actors.push_back(ActorValue(a, room.PublishUserId));
    Send(s, Dict{{0, Value(TypeByte(Msg::RoomJoined))},
                 {1, Value(room.Name)},
                 {2, Value(static_cast<std::int32_t>(s.ActorNumber))},
                 {3, Value(std::move(actors))},
                 {4, Value(static_cast<std::int32_t>(room.MasterActor()))},
                 {5, Value(room.Properties)},
                 {6, Value(static_cast<std::uint8_t>(room.MaxPlayers))},
                 {7, Value(room.Open)},
                 {8, Value(room.Visible)}});
}

// The message is encoded when the first receiver is found, so a room with nobody else active costs
// no encoding. Passing 0 for `exceptActor` reaches all active actors.
void Service::BroadcastToRoom(Room& room, const Dict& msg, int exceptActor) {
    std::shared_ptr<const std::string> frame;
    for (const Actor& a : room.Actors) {
        if (a.Inactive || a.Number == exceptActor) continue;
        Session* target = FindSession(a.SessionId);
        if (!target) continue;
        if (!frame) frame = std::make_shared<const std::string>(svc::Encode(Value(msg)));
        target->Conn->Send(frame, true);
    }
}

void Service::DestroyRoom(const std::string& name) {
    auto it = m_Rooms.find(name);
    if (it == m_Rooms.end()) return;
    m_Directory.Remove(*it->second);
    m_Log.Write("room.close", {{"room", std::string_view(name)}});
    std::unique_ptr<Room> room = std::move(it->second);
    m_Rooms.erase(it);
    m_Game.OnRoomChange({RoomChange::Kind::Closed, room->Name, C0Of(*room)});
}

// The pointer leads to the room itself and not to the map's entry, and stays good until
// DestroyRoom erases that room.
Room* Service::FindRoom(const std::string& name) {
    auto it = m_Rooms.find(name);
    return it == m_Rooms.end() ? nullptr : it->second.get();
}

Service::Session* Service::FindSession(std::uint64_t id) {
    auto it = m_Sessions.find(id);
    return it == m_Sessions.end() ? nullptr : &it->second;
}

void Service::SetOptions(const ServiceOptions& options) {
    ServiceOptions next = options;
    next.MasterRole = m_Options.MasterRole;
    next.GameServerRole = m_Options.GameServerRole;
    next.GameServerAddress = m_Options.GameServerAddress;
    m_Options = std::move(next);
    m_RoomsPerAddress.SetRate(m_Options.RoomsPerAddress);
}

// Sends an event from the server and not from a player, marked by sender 0, a number no actor has.
// False means that the session is gone. Neither sign-in nor a room is checked here, so that is up
// to the caller.
bool Service::SendEvent(std::uint64_t sessionId, std::uint8_t code, Value content) {
    Session* s = FindSession(sessionId);
    if (!s) return false;
    Send(*s, Dict{{0, Value(TypeByte(Msg::Event))},
                  {1, Value(code)},
                  {2, std::move(content)},
                  {3, Value(std::int32_t{0})}});
    return true;
}

void Service::Tick(Clock::time_point now) {
    std::vector<std::pair<std::string, int>> expired;
    std::vector<std::string> empty;
    for (auto& [name, room] : m_Rooms) {
        for (const Actor& a : room->Actors)
            if (a.Inactive && a.InactiveUntil <= now) expired.emplace_back(name, a.Number);
        if (room->EmptyUntil && *room->EmptyUntil <= now) empty.push_back(name);
    }
    for (const auto& [name, number] : expired)
        if (Room* room = FindRoom(name)) RemoveActor(*room, number);
    for (const auto& name : empty)
        DestroyRoom(name);
    for (auto it = m_Tickets.begin(); it != m_Tickets.end();) {
        if (it->second.ExpiresAt <= now) {
            m_TicketOfUser.erase(it->second.UserId);
            it = m_Tickets.erase(it);
        } else {
            ++it;
        }
    }
    auto deadline = std::chrono::milliseconds(m_Options.AuthTimeoutMs);
    for (auto& [id, s] : m_Sessions)
        if (s.Auth == AuthState::None && now - s.OpenedAt > deadline)
            s.Conn->Close("no sign-in within the time allowed");
    m_Game.OnTick(now);
}

void Service::CloseAll(std::string_view reason) {
    // The copied pointers keep the connections alive and the loop off m_Sessions, from which
    // OnClose erases.
    std::vector<std::shared_ptr<Connection>> all;
    for (auto& [id, s] : m_Sessions)
        all.push_back(s.Conn);
    for (auto& c : all)
        c->Close(reason);
}

// Sessions that have not finished signing in are left out, and a user signed in on both roles
// counts once under each. Inactive players are not counted, though they still take up places in
// their rooms.
ServiceCounts Service::Counts() const {
    ServiceCounts c;
    for (const auto& [id, s] : m_Sessions) {
        if (s.Auth != AuthState::Done) continue;
        if (s.Role == Role::Master)
            ++c.MasterSessions;
        else
            ++c.GameSessions;
    }
    c.Rooms = static_cast<int>(m_Rooms.size());
    for (const auto& [name, room] : m_Rooms)
        c.PlayersInRooms += room->ActiveCount();
    return c;
}

// The visitor runs while the map is being walked, so it must not cause rooms to be added or
// destroyed.
void Service::ForEachRoom(const std::function<void(const Room&)>& visit) const {
    for (const auto& [name, room] : m_Rooms)
        visit(*room);
}

} // namespace srv
