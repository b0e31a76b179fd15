#include "game/online/service/ServiceClient.h"

#include "game/online/service/Codec.h"

#include <algorithm>
#include <cctype>

namespace svc {

using namespace proto;

namespace {

// The one-byte type matters: Value picks the wire format from the C++ type, so an int here would
// go out as an int32 instead of the uint8 used for key 0.
std::uint8_t TypeByte(Msg m) {
    return static_cast<std::uint8_t>(m);
}

// Tolerant by design of the reads: a value that is not a dictionary gives a default Player, and a
// missing number becomes 0 instead of an error.
Player ReadPlayer(const Value& v) {
    Player p;
    if (const Dict* d = v.As<Dict>()) {
        p.Number = static_cast<int>(d->Integer(actor::kNumber).value_or(0));
        if (const std::string* s = d->String(actor::kUserId)) p.UserId = *s;
        if (const std::string* s = d->String(actor::kName)) p.Name = *s;
        p.Inactive = d->Bool(actor::kInactive).value_or(false);
    }
    return p;
}

// A missing key and a non-text value both come back as an empty string, so callers test empty() to
// detect an absent field.
std::string Text(const Dict& d, std::uint8_t key) {
    const std::string* s = d.String(key);
    return s ? *s : std::string();
}

} // namespace

// The returned views point at string literals and stay valid for the whole run. A value outside
// the enum falls past the switch to "?".
std::string_view ClientStateName(ClientState state) {
    switch (state) {
    case ClientState::PeerCreated:
        return "PeerCreated";
    case ClientState::ConnectingToMaster:
        return "ConnectingToMaster";
    case ClientState::ConnectedToMaster:
        return "ConnectedToMaster";
    case ClientState::JoiningLobby:
        return "JoiningLobby";
    case ClientState::JoinedLobby:
        return "JoinedLobby";
    case ClientState::ConnectingToGameServer:
        return "ConnectingToGameServer";
    case ClientState::ConnectedToGameServer:
        return "ConnectedToGameServer";
    case ClientState::Joined:
        return "Joined";
    case ClientState::Leaving:
        return "Leaving";
    case ClientState::Disconnecting:
        return "Disconnecting";
    case ClientState::Disconnected:
        return "Disconnected";
    }
    return "?";
}

ServiceClient::ServiceClient(TransportFactory factory) : m_Factory(std::move(factory)) {
    if (!m_Factory)
        m_Factory = [this] {
            TransportOptions options;
            options.disconnectTimeoutMs = DisconnectTimeoutMs;
            return MakeWebSocketTransport(options);
        };
}

ServiceClient::~ServiceClient() = default;

// The steady clock does not jump when the system time is changed, but its zero point is arbitrary.
// Values are therefore only useful as differences or together with m_ServerOffsetMs.
std::int64_t ServiceClient::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Walks a copy but looks each listener up in the live list before calling it. One removed by an
// earlier callback is skipped, and one added during the pass waits for the next notification.
template <class F> void ServiceClient::Notify(F&& f) {
    auto listeners = m_Listeners; // a callback may add or remove listeners
    for (ServiceListener* l : listeners)
        if (std::find(m_Listeners.begin(), m_Listeners.end(), l) != m_Listeners.end()) f(*l);
}

// Adding the same listener twice has no effect, so it is not called twice. Only the pointer is
// kept: the listener must be removed before it is destroyed.
void ServiceClient::AddListener(ServiceListener* listener) {
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void ServiceClient::RemoveListener(ServiceListener* listener) {
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

// Also true while connecting, switching servers or disconnecting. After Disconnect, a new connect
// attempt is refused until the Closed event has been handled by Service.
bool ServiceClient::IsConnected() const {
    return m_State != ClientState::PeerCreated && m_State != ClientState::Disconnected;
}

// Leaving and the connecting states are excluded even though a transport exists, because no
// general request should be sent in them.
bool ServiceClient::IsConnectedAndReady() const {
    if (!m_Authenticated || !m_Transport) return false;
    switch (m_State) {
    case ClientState::ConnectedToMaster:
    case ClientState::JoiningLobby:
    case ClientState::JoinedLobby:
    case ClientState::ConnectedToGameServer:
    case ClientState::Joined:
        return true;
    default:
        return false;
    }
}

// Shared start of every connection. m_Target is the role asked for, while m_Role stays None until
// the server confirms it in AuthResult. Raising m_Generation makes a running Service loop drop the
// remaining events of the previous transport.
void ServiceClient::Open(const std::string& address, Role role) {
    ++m_Generation;
    m_Transport = m_Factory();
    m_Target = role;
    m_Role = Role::None;
    m_Authenticated = false;
    m_State = role == Role::Master ? ClientState::ConnectingToMaster : ClientState::ConnectingToGameServer;
    m_Transport->Connect(address);
}

bool ServiceClient::ConnectToMaster(const std::string& address) {
    if (IsConnected()) return false;
    m_MasterAddress = address;
    // Leftovers of an earlier session go first; a stale m_Pending would block new room requests,
    // and a stale failure would be reported on arrival at the master.
    m_Pending.reset();
    m_FailureAfterMaster.reset();
    m_Room.reset();
    Open(address, Role::Master);
    return true;
}

bool ServiceClient::ReconnectToMaster() {
    if (IsConnected() || m_MasterAddress.empty()) return false;
    m_Pending.reset();
    m_FailureAfterMaster.reset();
    m_Room.reset();
    Open(m_MasterAddress, Role::Master);
    return true;
}

// Goes straight to the last game server without visiting the master. It needs what earlier steps
// stored: the ticket from the master's AuthResult, the address from GoToGameServer and the name
// from RoomJoined. The join itself is sent by SendPending once the game server accepts the ticket.
bool ServiceClient::ReconnectAndRejoin() {
    if (IsConnected() || m_GameServerAddress.empty() || m_Ticket.empty() || m_LastRoomName.empty())
        return false;
    m_FailureAfterMaster.reset();
    m_Room.reset();
    Pending p;
    p.Op = Msg::JoinRoom;
    p.RoomName = m_LastRoomName;
    p.Rejoin = true;
    m_Pending = p;
    Open(m_GameServerAddress, Role::GameServer);
    return true;
}

// Only starts the closing. The transport is kept so that Service can still poll its Closed event,
// and OnClosed then resets the state and tells the listeners.
void ServiceClient::Disconnect() {
    if (!m_Transport) return;
    m_UserDisconnect = true;
    m_State = ClientState::Disconnecting;
    m_Transport->Close();
}

void ServiceClient::Drop(const std::string& reason) {
    if (!m_Transport) return;
    ++m_Generation;
    m_Transport.reset();
    m_State = ClientState::Disconnecting;
    m_DropReason = reason;
}

void ServiceClient::SendMsg(const Dict& msg) {
    if (m_Transport) m_Transport->Send(Encode(Value(msg)));
}

bool ServiceClient::OpJoinLobby(const std::string& lobby, LobbyType type) {
    // JoiningLobby is not accepted here, so a second lobby request is refused until the first is
    // answered. A pending room request blocks it too.
    if (m_Role != Role::Master || !m_Authenticated || m_Pending ||
        (m_State != ClientState::ConnectedToMaster && m_State != ClientState::JoinedLobby))
        return false;
    if (lobby.size() > kMaxLobbyNameLength) return false;
    Lobby = lobby;
    LobbyKind = type;
    m_State = ClientState::JoiningLobby;
    SendMsg(Dict{{0, Value(TypeByte(Msg::JoinLobby))},
                 {1, Value(lobby)},
                 {2, Value(static_cast<std::uint8_t>(type))}});
    return true;
}

namespace {
// Room requests need not wait for the lobby: each carries its own lobby name, so JoiningLobby
// counts as ready.
bool MasterReady(ClientState s) {
    return s == ClientState::ConnectedToMaster || s == ClientState::JoiningLobby ||
           s == ClientState::JoinedLobby;
}
} // namespace

bool ServiceClient::OpJoinRandomRoom(const Table& expected, int maxPlayers, MatchMode mode,
                                     const std::string& lobby, LobbyType type) {
    if (m_Role != Role::Master || !m_Authenticated || m_Pending || !MasterReady(m_State)) return false;
    // The count travels as one byte. Without this check 256 would be sent as 0.
    if (maxPlayers < 0 || maxPlayers > 255) return false;
    Pending p;
    p.Op = Msg::JoinRandomRoom;
    p.Lobby = lobby;
    p.LobbyKind = type;
    // While m_Pending is set, other room and lobby requests return false. It is cleared when the
    // room is joined, the join fails, authentication fails or the connection closes.
    m_Pending = p;
    SendMsg(Dict{{0, Value(TypeByte(Msg::JoinRandomRoom))},
                 {1, Value(lobby)},
                 {2, Value(static_cast<std::uint8_t>(type))},
                 {3, Value(expected)},
                 {4, Value(static_cast<std::uint8_t>(maxPlayers))},
                 {5, Value(static_cast<std::uint8_t>(mode))}});
    return true;
}

namespace {
// Used twice for one room: by OpCreateRoom towards the master and by SendPending towards the game
// server, so both get the same options. Out-of-range player counts are clamped, for example 300 to
// 255 and -1 to 0.
Dict CreateMessage(const std::string& name, const RoomOptions& o, const std::string& lobby, LobbyType type) {
    Array names;
    for (const auto& n : o.CustomRoomPropertiesForLobby)
        names.emplace_back(n);
    return Dict{{0, Value(TypeByte(Msg::CreateRoom))},
                {1, Value(name)},
                {2, Value(static_cast<std::uint8_t>(std::clamp(o.MaxPlayers, 0, 255)))},
                {3, Value(o.IsVisible)},
                {4, Value(o.IsOpen)},
                {5, Value(o.PublishUserId)},
                {6, Value(o.CustomRoomProperties)},
                {7, Value(std::move(names))},
                {8, Value(lobby)},
                {9, Value(static_cast<std::uint8_t>(type))}};
}
} // namespace

bool ServiceClient::OpCreateRoom(const std::string& name, const RoomOptions& options,
                                 const std::string& lobby, LobbyType type) {
    if (m_Role != Role::Master || !m_Authenticated || m_Pending || !MasterReady(m_State)) return false;
    Pending p;
    p.Op = Msg::CreateRoom;
    p.RoomName = name;
    // The options are copied because the caller's object may be gone by the time the game server
    // needs them.
    p.Options = options;
    p.Lobby = lobby;
    p.LobbyKind = type;
    m_Pending = p;
    SendMsg(CreateMessage(name, options, lobby, type));
    return true;
}

bool ServiceClient::OpJoinRoom(const std::string& name) {
    if (m_Role != Role::Master || !m_Authenticated || m_Pending || !MasterReady(m_State) || name.empty())
        return false;
    Pending p;
    p.Op = Msg::JoinRoom;
    p.RoomName = name;
    m_Pending = p;
    SendMsg(Dict{{0, Value(TypeByte(Msg::JoinRoom))}, {1, Value(name)}, {2, Value(false)}});
    return true;
}

// On the master this works like OpJoinRoom with the rejoin flag set; the flag is kept in m_Pending
// so that it also reaches the game server.
bool ServiceClient::OpRejoinRoom(const std::string& name) {
    if (!m_Authenticated || m_Pending || name.empty()) return false;
    Pending p;
    p.Op = Msg::JoinRoom;
    p.RoomName = name;
    p.Rejoin = true;
    if (m_Role == Role::GameServer && m_State == ClientState::ConnectedToGameServer) {
        // Already on the game server (for example after a failed rejoin): ask it directly.
        m_Pending = p;
        SendPending();
        return true;
    }
    if (m_Role != Role::Master || !MasterReady(m_State)) return false;
    m_Pending = p;
    SendMsg(Dict{{0, Value(TypeByte(Msg::JoinRoom))}, {1, Value(name)}, {2, Value(true)}});
    return true;
}

bool ServiceClient::OpLeaveRoom(bool becomeInactive) {
    if (!InRoom()) return false;
    // The room data stays in place until RoomLeft arrives; that message clears it and starts the
    // way back to the master.
    m_State = ClientState::Leaving;
    SendMsg(Dict{{0, Value(TypeByte(Msg::LeaveRoom))}, {1, Value(becomeInactive)}});
    return true;
}

bool ServiceClient::SetRoomOpen(bool open) {
    if (!InRoom()) return false;
    // The local copy changes at once, ahead of the server; a later RoomFlags message overwrites
    // it. Key 2 is left out so that the visibility is not touched.
    m_Room->Open = open;
    SendMsg(Dict{{0, Value(TypeByte(Msg::SetRoomFlags))}, {1, Value(open)}});
    return true;
}

bool ServiceClient::SetRoomVisible(bool visible) {
    if (!InRoom()) return false;
    m_Room->Visible = visible;
    SendMsg(Dict{{0, Value(TypeByte(Msg::SetRoomFlags))}, {2, Value(visible)}});
    return true;
}

bool ServiceClient::OpRaiseEvent(std::uint8_t code, const Value& content, Receivers receivers,
                                 bool reliable) {
    if (!InRoom()) return false;
    std::string frame = Encode(Value(Dict{{0, Value(TypeByte(Msg::RaiseEvent))},
                                          {1, Value(code)},
                                          {2, content},
                                          {3, Value(static_cast<std::uint8_t>(receivers))},
                                          {4, Value(reliable)}}));
    // Measured on the encoded frame, since the size of the content is not known before. Exactly
    // 65536 bytes still passes; on false nothing has been sent.
    if (frame.size() > kMaxFrameBytes) return false;
    m_Transport->Send(std::move(frame));
    return true;
}

// Unlike OpRaiseEvent this needs no room and works on either server, as long as the connection is
// authenticated and ready.
bool ServiceClient::OpCustom(std::uint8_t operationCode, const Dict& parameters) {
    if (!IsConnectedAndReady()) return false;
    std::string frame = Encode(
        Value(Dict{{0, Value(TypeByte(Msg::Operation))}, {1, Value(operationCode)}, {2, Value(parameters)}}));
    if (frame.size() > kMaxFrameBytes) return false;
    m_Transport->Send(std::move(frame));
    return true;
}

bool ServiceClient::FetchServerTime() {
    if (!IsConnectedAndReady()) return false;
    // The send time travels with the request and is echoed back, so the reply alone is enough to
    // work out the round trip and no list of open requests is needed.
    SendMsg(Dict{{0, Value(TypeByte(Msg::ServerTime))}, {1, Value(NowMs())}});
    return true;
}

// Server time is a wrapping 32-bit millisecond count: one step after 2147483647 comes -2147483648.
// Compare two stamps by their wrapped difference, not with less-than.
std::int32_t ServiceClient::ServerTimestamp() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(NowMs() + m_ServerOffsetMs));
}

void ServiceClient::Service() {
    if (m_DropReason) {
        std::string reason = std::move(*m_DropReason);
        m_DropReason.reset();
        m_UserDisconnect = false;
        OnClosed(reason);
        return;
    }
    if (!m_Transport) return;
    m_Events.clear();
    m_Transport->Poll(m_Events);
    std::uint64_t generation = m_Generation;
    for (auto& e : m_Events) {
        if (m_Generation != generation) break; // the rest belongs to a connection we left
        OnTransportEvent(e);
    }
}

void ServiceClient::OnTransportEvent(TransportEvent& e) {
    switch (e.kind) {
    case TransportEvent::Kind::Opened: {
        Dict auth{{0, Value(TypeByte(Msg::Authenticate))},
                  {1, Value(kVersion)},
                  {2, Value(static_cast<std::uint8_t>(m_Target))},
                  {3, Value(Auth.UserId)},
                  {6, Value(NickName)},
                  {7, Value(AppVersion)}};
        // Account data goes to the master only. The game server gets the session ticket which the
        // master issued in its AuthResult.
        if (m_Target == Role::Master) {
            auth.Set(4, Value(Auth.PostData));
            auth.Set(5, Value(Auth.AccountToken));
            auth.Set(9, Value(Auth.PlatformCredential));
        } else {
            auth.Set(8, Value(m_Ticket));
        }
        SendMsg(auth);
        break;
    }
    case TransportEvent::Kind::Frame: {
        DecodeResult r = Decode(e.data);
        const Dict* msg = r.value ? r.value->As<Dict>() : nullptr;
        // OnMessage dereferences Integer(0) without a test, so a frame without an integer type
        // must stop here.
        if (!msg || !msg->Integer(0)) {
            // The server is ours; a frame we cannot read means the connection is unusable.
            m_Transport->Close();
            return;
        }
        OnMessage(*msg);
        break;
    }
    case TransportEvent::Kind::Closed:
        OnClosed(e.data);
        break;
    }
}

void ServiceClient::OnMessage(const Dict& msg) {
    auto type = static_cast<Msg>(*msg.Integer(0));
    switch (type) {
    case Msg::AuthResult:
        return OnAuthResult(msg);
    case Msg::LobbyJoined:
        m_State = ClientState::JoinedLobby;
        Lobby = Text(msg, 1);
        Notify([](ServiceListener& l) { l.OnJoinedLobby(); });
        // A join that failed on the game server is reported only now, when the client is back in
        // the lobby and can try another room. The slot is copied and cleared first, because a
        // callback may start new requests.
        if (m_FailureAfterMaster) {
            Failure f = *m_FailureAfterMaster;
            m_FailureAfterMaster.reset();
            ReportFailure(f);
        }
        return;
    case Msg::GoToGameServer:
        return OnGoToGameServer(msg);
    case Msg::JoinFailed:
        return OnJoinFailed(msg);
    case Msg::RoomJoined:
        return OnRoomJoined(msg);
    case Msg::RoomLeft:
        m_Room.reset();
        m_LocalActor = 0;
        // Called while the role is still GameServer, so a new room request made in this callback
        // returns false. Listeners should wait for OnConnectedToMaster.
        Notify([](ServiceListener& l) { l.OnLeftRoom(); });
        BackToMaster();
        return;
    case Msg::PlayerEntered: {
        const Value* v = msg.Find(1);
        if (!m_Room || !v) return;
        Player p = ReadPlayer(*v);
        m_Room->Players[p.Number] = p;
        Notify([&](ServiceListener& l) { l.OnPlayerEnteredRoom(p); });
        return;
    }
    case Msg::PlayerLeft: {
        if (!m_Room) return;
        int number = static_cast<int>(msg.Integer(1).value_or(0));
        bool inactive = msg.Bool(2).value_or(false);
        // Without key 3 the current master actor stays.
        m_Room->MasterActor = static_cast<int>(msg.Integer(3).value_or(m_Room->MasterActor));
        Player p;
        // An inactive player keeps the entry because a rejoin is possible; otherwise it is erased.
        // The copy in p is taken first so that listeners still get the name. For an unknown number
        // they get a Player with just the number and the inactive flag filled in.
        if (auto it = m_Room->Players.find(number); it != m_Room->Players.end()) {
            p = it->second;
            if (inactive)
                it->second.Inactive = true;
            else
                m_Room->Players.erase(it);
        }
        p.Number = number;
        p.Inactive = inactive;
        Notify([&](ServiceListener& l) { l.OnPlayerLeftRoom(p, inactive); });
        return;
    }
    case Msg::RoomFlags:
        if (m_Room) {
            m_Room->Open = msg.Bool(1).value_or(m_Room->Open);
            m_Room->Visible = msg.Bool(2).value_or(m_Room->Visible);
        }
        return;
    case Msg::Event: {
        auto code = static_cast<std::uint8_t>(msg.Integer(1).value_or(0));
        // Callbacks take a reference, so an event without content needs a Value that outlives the
        // call.
        static const Value nil;
        const Value* content = msg.Find(2);
        int sender = static_cast<int>(msg.Integer(3).value_or(0));
        // A copy, so that a callback can change the list without invalidating this loop.
        auto callbacks = m_EventCallbacks;
        for (auto& cb : callbacks)
            cb(code, content ? *content : nil, sender);
        return;
    }
    case Msg::ServerTimeReply: {
        auto server = msg.Integer(1);
        auto stamp = msg.Integer(2);
        if (server && stamp) {
            std::int64_t now = NowMs();
            // Assumes the reply took half the round trip. With stamp 1000, now 1100 and server
            // time 5000, the offset is 5000 + 50 - 1100 = 3950, and ServerTimestamp gives 5050 at
            // that moment.
            m_ServerOffsetMs = *server + (now - *stamp) / 2 - now;
        }
        return;
    }
    case Msg::Refused: {
        auto t = static_cast<std::uint8_t>(msg.Integer(1).value_or(0));
        auto reason = static_cast<RefuseReason>(msg.Integer(2).value_or(0));
        std::string text = Text(msg, 3);
        Notify([&](ServiceListener& l) { l.OnRequestRefused(t, reason, text); });
        return;
    }
    default:
        return; // newer servers may send more; nothing to do with it here
    }
}

// Finishes the login and starts whatever comes next: the lobby or a held failure on the master,
// the pending room request on a game server. On refusal m_Authenticated stays false, so requests
// keep returning false.
void ServiceClient::OnAuthResult(const Dict& msg) {
    if (!msg.Bool(1).value_or(false)) {
        std::string reason = Text(msg, 3);
        if (m_Target == Role::Master)
            Notify([&](ServiceListener& l) { l.OnCustomAuthenticationFailed(reason); });
        // The server closes the connection; OnClosed reports the disconnection.
        m_Pending.reset();
        return;
    }
    m_Authenticated = true;
    m_Role = static_cast<Role>(msg.Integer(2).value_or(0));
    // A first estimate that ignores travel time; the reply to FetchServerTime below replaces it
    // with a better one.
    if (auto t = msg.Integer(7)) m_ServerOffsetMs = *t - NowMs();
    if (m_Role == Role::Master) {
        std::string token = Text(msg, 4);
        std::string ticket = Text(msg, 5);
        if (!ticket.empty()) m_Ticket = ticket;
        // The state must be set before FetchServerTime, which sends nothing unless
        // IsConnectedAndReady holds.
        m_State = ClientState::ConnectedToMaster;
        if (!token.empty()) {
            Auth.AccountToken = token;
            Notify([&](ServiceListener& l) { l.OnAccountTokenIssued(token); });
        }
        FetchServerTime();
        Notify([](ServiceListener& l) { l.OnConnectedToMaster(); });
        // The state is tested again because the callback may have joined a lobby or disconnected.
        // With AutoJoinLobby a held failure waits for LobbyJoined; otherwise it is reported right
        // here.
        if (m_State == ClientState::ConnectedToMaster && AutoJoinLobby) {
            OpJoinLobby(Lobby, LobbyKind);
        } else if (m_FailureAfterMaster) {
            Failure f = *m_FailureAfterMaster;
            m_FailureAfterMaster.reset();
            ReportFailure(f);
        }
    } else {
        m_State = ClientState::ConnectedToGameServer;
        FetchServerTime();
        SendPending();
    }
}

// Ignored when no room request is pending or when the name or address is empty; the master
// connection then stays as it is.
void ServiceClient::OnGoToGameServer(const Dict& msg) {
    if (!m_Pending) return;
    std::string room = Text(msg, 2);
    std::string address = Text(msg, 3);
    if (room.empty() || address.empty()) return;
    // For a random match the name is first learned here, and SendPending needs it. The address is
    // also kept for ReconnectAndRejoin.
    m_Pending->RoomName = room;
    m_GameServerAddress = address;
    // A planned switch: the master connection is dropped without a disconnect callback.
    m_Transport.reset();
    Open(address, Role::GameServer);
}

// Repeats the request on the game server. A random join goes out as a plain JoinRoom, since the
// master has already chosen the room.
void ServiceClient::SendPending() {
    if (!m_Pending) return;
    if (m_Pending->Op == Msg::CreateRoom) {
        SendMsg(
            CreateMessage(m_Pending->RoomName, m_Pending->Options, m_Pending->Lobby, m_Pending->LobbyKind));
    } else {
        SendMsg(Dict{{0, Value(TypeByte(Msg::JoinRoom))},
                     {1, Value(m_Pending->RoomName)},
                     {2, Value(m_Pending->Rejoin)}});
    }
}

void ServiceClient::OnJoinFailed(const Dict& msg) {
    // The pending operation wins over the one in the message. A random join (3) is sent to the
    // game server as JoinRoom (5), yet its failure must reach OnJoinRandomFailed.
    Failure f{m_Pending ? m_Pending->Op : static_cast<Msg>(msg.Integer(1).value_or(0)),
              static_cast<std::int32_t>(msg.Integer(2).value_or(0)), Text(msg, 3)};
    m_Pending.reset();
    if (m_Role == Role::GameServer) {
        // Rooms are looked for on the master: go back there, then tell the game.
        m_FailureAfterMaster = f;
        BackToMaster();
        return;
    }
    ReportFailure(f);
}

void ServiceClient::ReportFailure(const Failure& f) {
    switch (f.Op) {
    case Msg::CreateRoom:
        Notify([&](ServiceListener& l) { l.OnCreateRoomFailed(f.Code, f.Message); });
        break;
    case Msg::JoinRandomRoom:
        Notify([&](ServiceListener& l) { l.OnJoinRandomFailed(f.Code, f.Message); });
        break;
    default:
        Notify([&](ServiceListener& l) { l.OnJoinRoomFailed(f.Code, f.Message); });
        break;
    }
}

// Builds the room completely before storing it, so listeners see a full player list in
// OnJoinedRoom. Missing open and visible flags count as true.
void ServiceClient::OnRoomJoined(const Dict& msg) {
    RoomInfo room;
    room.Name = Text(msg, 1);
    m_LocalActor = static_cast<int>(msg.Integer(2).value_or(0));
    if (const Value* v = msg.Find(3))
        if (const Array* actors = v->As<Array>())
            for (const auto& a : *actors) {
                Player p = ReadPlayer(a);
                room.Players[p.Number] = p;
            }
    room.MasterActor = static_cast<int>(msg.Integer(4).value_or(0));
    if (const Value* v = msg.Find(5))
        if (const Table* t = v->As<Table>()) room.Properties = *t;
    room.MaxPlayers = static_cast<int>(msg.Integer(6).value_or(0));
    room.Open = msg.Bool(7).value_or(true);
    room.Visible = msg.Bool(8).value_or(true);
    m_Room = std::move(room);
    // Kept after the room is gone, so that ReconnectAndRejoin can name it after a lost connection.
    m_LastRoomName = m_Room->Name;
    m_Pending.reset();
    m_State = ClientState::Joined;
    Notify([](ServiceListener& l) { l.OnJoinedRoom(); });
}

// Opens a new master connection with a full login; OnDisconnected is not called for this switch.
// m_FailureAfterMaster is left alone because it must survive until the master is reached.
void ServiceClient::BackToMaster() {
    m_Transport.reset();
    m_Room.reset();
    m_LocalActor = 0;
    Open(m_MasterAddress, Role::Master);
}

void ServiceClient::OnClosed(const std::string& reason) {
    // Everything is reset before the listeners are told, so OnDisconnected may itself reconnect.
    // The ticket, the addresses and the last room name are kept for that purpose.
    ++m_Generation;
    m_Transport.reset();
    m_Room.reset();
    m_LocalActor = 0;
    m_Pending.reset();
    m_FailureAfterMaster.reset();
    m_Role = Role::None;
    m_Authenticated = false;
    m_State = ClientState::Disconnected;
    std::string cause = m_UserDisconnect ? std::string("disconnected by the client") : reason;
    m_UserDisconnect = false;
    Notify([&](ServiceListener& l) { l.OnDisconnected(cause); });
}

// Turns conditions joined by AND into a table of text values, or returns nullopt on any syntax
// error, including an empty filter. For example, map='a''b' AND mode='x' gives map = a'b and mode
// = x.
std::optional<Table> ParseEqualityFilter(std::string_view f) {
    Table table;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < f.size() && (f[i] == ' ' || f[i] == '\t'))
            ++i;
    };
    for (;;) {
        skip();
        std::size_t start = i;
        // The cast is needed because isalnum is undefined for negative char values.
        while (i < f.size() && (std::isalnum(static_cast<unsigned char>(f[i])) || f[i] == '_'))
            ++i;
        // Also catches a filter that ends in AND, since a name must follow.
        if (i == start) return std::nullopt;
        std::string name(f.substr(start, i - start));
        skip();
        if (i >= f.size() || f[i] != '=') return std::nullopt;
        ++i;
        skip();
        if (i >= f.size() || f[i] != '\'') return std::nullopt;
        ++i;
        std::string text;
        for (;;) {
            if (i >= f.size()) return std::nullopt;
            if (f[i] == '\'') {
                // Two quotes in a row stand for one quote inside the text; a single one ends it.
                if (i + 1 < f.size() && f[i + 1] == '\'') {
                    text.push_back('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            text.push_back(f[i++]);
        }
        table.Set(name, Value(text));
        skip();
        if (i == f.size()) return table;
        // Only all-upper or all-lower case is accepted. Spaces around the word are optional
        // because the closing quote already ends the value.
        if (f.substr(i, 3) != "AND" && f.substr(i, 3) != "and") return std::nullopt;
        i += 3;
    }
}

} // namespace svc
