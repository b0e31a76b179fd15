#include "server/game/GameServer.h"

#include "server/game/AccountToken.h"
#include "server/service/Service.h"
#include "server/store/Purse.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_CCU2.h"
#include "game/online/records/J_GameType.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/J_ServerMaintenance.h"
#include "game/online/records/J_Userinfo.h"
#include "game/online/records/RecordDate.h"
#include "game/online/records/U_GameType.h"

#include <openssl/rand.h>

#include <ctime>

namespace srv {

namespace {

std::string GuestNickname() {
    unsigned char raw[4];
    RAND_bytes(raw, sizeof raw);
    std::uint32_t n = (raw[0] << 24 | raw[1] << 16 | raw[2] << 8 | raw[3]) % 1000000u;
    std::string digits = std::to_string(n);
    // Pads to six digits, so 42 becomes "Guest000042"; n is below 1000000, which keeps the padding
    // length from going negative.
    return "Guest" + std::string(6 - digits.size(), '0') + digits;
}

// A nickname from a client: at most 24 bytes, no control characters.
std::string CleanNickname(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
        out.push_back(c);
    }
    if (out.size() > 24) {
        // Backs up while the first byte to be dropped is a UTF-8 continuation byte, so no
        // character is split. With 23 ASCII bytes and one two-byte character, out[24] is a
        // continuation, n falls to 23 and the whole character goes.
        std::size_t n = 24;
        while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xc0) == 0x80)
            --n;
        out.resize(n);
    }
    return out;
}

// The result indexes the three m_Info entries in CcuJson, so a new value here needs a larger
// resize there. Types that are neither ball 4 nor ball 8 share entry 0.
int Discipline(int gameType) {
    U_GameType t;
    t.m_GameType = gameType;
    if (t.IsBall4()) return 1;
    if (t.IsBall8()) return 2;
    return 0;
}

} // namespace

GameServer::GameServer(const ServerConfig& config, StoreWorker& store, EventLog& log,
                       std::function<void(std::function<void()>)> post)
    : m_Config(config), m_Store(store), m_Log(log), m_Post(std::move(post)),
      m_Verifier(config.devPlatformVerifier ? MakeDevelopmentVerifier() : MakeNoVerifier()),
      m_NewAccounts(CreationRate{config.newAccountsPerMinute, config.newAccountBurst}),
      m_ShopData(std::make_shared<const ShopData>(LoadShopData(config.assetsDir))) {
    m_Shop =
        std::make_unique<Shop>(m_Config, m_ShopData, m_Store, m_Log, m_Post, [this] { return NowSeconds(); });
    m_Shop->OnPurseChanged = [this](std::uint64_t session, std::int64_t gold, std::int64_t chalk,
                                    std::int64_t chalkFree) {
        auto it = m_Accounts.find(session);
        if (it == m_Accounts.end()) return;
        it->second.Gold = gold;
        it->second.Chalk = chalk;
        it->second.ChalkFree = chalkFree;
    };
    m_AccountRequests = std::make_unique<AccountRequests>(m_Config, *m_Verifier, m_Store, m_Log, m_Post,
                                                          [this] { return NowSeconds(); });
    // A deleted or moved account is no longer this session's: its next requests go unanswered.
    m_AccountRequests->OnAccountGone = [this](std::uint64_t session) { m_Accounts.erase(session); };
    m_Matches = std::make_unique<MatchRooms>(
        config, store, log, m_Post,
        [this](std::uint64_t session, std::uint8_t code, svc::Value content) {
            return m_Service && m_Service->SendEvent(session, code, std::move(content));
        },
        MakeLedgerMatchPurse());
    // Matches that were running when the server stopped end without a winner: their fees go back.
    m_Matches->EndInterruptedMatches();
    PollOperatorChanges();
}

void GameServer::PollOperatorChanges() {
    m_Polling = true;
    auto self = this;
    m_Store.Post(
        [self](AccountStore& store) {
            struct Change {
                std::int64_t account;
                Balance balance;
            };
            std::vector<Change> changes;
            // Up to the end of the ledger as it is now, so the rows of the server's own changes
            // are passed over once.
            std::int64_t end = store.Query("SELECT COALESCE(MAX(id), 0) FROM ledger").at(0).Int(0);
            if (self->m_LedgerSeen >= 0)
                for (const auto& r :
                     store.Query("SELECT l.account_idx, a.gold, a.chalk, a.chalk_free FROM ledger l "
                                 "JOIN accounts a ON a.idx = l.account_idx WHERE l.id > ? AND l.id <= ? "
                                 "AND l.ref LIKE 'operator:%' ORDER BY l.id",
                                 {self->m_LedgerSeen, end}))
                    changes.push_back({r.Int(0), {r.Int(1), r.Int(2), r.Int(3)}});
            self->m_LedgerSeen = end;
            self->m_Post([self, changes] {
                self->m_Polling = false;
                for (const Change& c : changes)
                    for (auto& [session, account] : self->m_Accounts) {
                        if (account.Idx != c.account) continue;
                        account.Gold = c.balance.Gold;
                        account.Chalk = c.balance.Chalk;
                        account.ChalkFree = c.balance.ChalkFree;
                        if (self->m_Service)
                            self->m_Service->SendEvent(session, ToByte(MyEventCode::CHALK_CHIP),
                                                       svc::Value(ChalkChipJson(c.balance)));
                    }
            });
        },
        [self](std::string_view what) {
            self->m_Log.Write("store.error", {{"what", what}, {"job", "operator changes"}});
            self->m_Post([self] { self->m_Polling = false; });
        });
}

void GameServer::Reconfigure() {
    CreationRate rate{m_Config.newAccountsPerMinute, m_Config.newAccountBurst};
    auto self = this;
    m_Store.Post([self, rate](AccountStore&) { self->m_NewAccounts.SetRate(rate); },
                 [self](std::string_view what) {
                     self->m_Log.Write("store.error", {{"what", what}});
                 });
}

std::int64_t GameServer::NowSeconds() const {
    return static_cast<std::int64_t>(std::time(nullptr)) + m_Config.clockOffsetSeconds;
}

namespace {

bool WindowRunning(std::string_view startText, std::string_view endText) {
    auto start = RecordDate::Parse(startText);
    auto end = RecordDate::Parse(endText);
    if (!start || !end) return false;
    auto now = RecordDate::NowUtc();
    return *start <= now && now < *end;
}

} // namespace

void GameServer::SetOperatorWindow(std::optional<MaintenanceWindow> window) {
    std::lock_guard lock(m_WindowMutex);
    m_OperatorWindow = std::move(window);
}

std::optional<MaintenanceWindow> GameServer::OperatorWindow() const {
    std::lock_guard lock(m_WindowMutex);
    return m_OperatorWindow;
}

bool GameServer::InMaintenance() const {
    if (m_Config.maintenance) return true;
    if (auto w = OperatorWindow(); w && WindowRunning(w->Start, w->End)) return true;
    return WindowRunning(m_Config.maintenanceStart, m_Config.maintenanceEnd);
}

void GameServer::SignIn(const SignInRequest& request, std::function<void(SignInResult)> done) {
    auto refuse = [&](std::string reason) {
        SignInResult r;
        r.Reason = std::move(reason);
        done(std::move(r));
    };
    auto login = J_LoginInfo::FromJSON(request.PostData);
    if (!login) return refuse("malformed sign-in data");
    // The operator's window is read fresh by the job below; here only the configured one.
    if (m_Config.maintenance || WindowRunning(m_Config.maintenanceStart, m_Config.maintenanceEnd))
        return refuse(std::to_string(static_cast<int>(MyErrorCode::MAINTENANCE)));
    if (login->VersionCode < m_Config.minVersionCode)
        return refuse(std::to_string(static_cast<int>(MyErrorCode::VERSION_CODE_FAILED)));
    bool platform = IsPlatformId(request.UserId);
    if (platform && !m_Verifier->Verify(request.UserId, request.PlatformCredential))
        return refuse("platform sign-in could not be verified");

    std::string nickname = CleanNickname(login->Nickname);
    const ServerConfig* config = &m_Config;
    auto post = m_Post;
    auto self = this;
    std::uint64_t sessionId = request.SessionId;
    std::string userId = request.UserId;
    std::string token = request.AccountToken;
    std::string address = request.RemoteAddress;
    // Answered once: by the job, or when the job throws (a database error or any other
    // fault), by the refusal below.
    auto answer = std::make_shared<std::function<void(SignInResult)>>(std::move(done));
    auto unavailable = [self, post, answer](std::string_view what) {
        self->m_Log.Write("store.error", {{"what", what}});
        SignInResult r;
        r.Reason = "accounts unavailable, try again later";
        post([answer, r]() mutable { (*answer)(std::move(r)); });
    };
    // A grouped job, so that sign-ins (one per match and player: players come back to the
    // lobby between matches) do not split the groups of match turns; answered once committed.
    // A rerun (the group's commit failed) starts from scratch; only the new-account bucket
    // may then count the attempt twice.
    struct Outcome {
        SignInResult result;
        std::optional<Account> account;
    };
    auto outcome = std::make_shared<Outcome>();
    m_Store.PostGrouped(
        [=](AccountStore& store) {
            *outcome = {};
            SignInResult& result = outcome->result;
            auto window = ReadMaintenanceWindow(store);
            self->SetOperatorWindow(window);
            if (window && WindowRunning(window->Start, window->End)) {
                result.Reason = std::to_string(static_cast<int>(MyErrorCode::MAINTENANCE));
                return;
            }
            std::optional<Account>& account = outcome->account;
            account = store.Find(userId);
            bool limited = false;
            if (!account && !self->m_NewAccounts.Take(address, std::chrono::steady_clock::now())) {
                limited = true;
            } else if (!account) {
                Account fresh;
                fresh.UserId = userId;
                fresh.Nickname = nickname.empty() ? GuestNickname() : nickname;
                fresh.Gold = config->startGold;
                fresh.Chalk = config->startChalkFree;
                fresh.ChalkFree = config->startChalkFree;
                std::string issued;
                if (!platform) {
                    issued = NewAccountToken();
                    fresh.TokenHash = HashAccountToken(issued);
                }
                if (store.Create(fresh, "opening balance")) {
                    account = fresh;
                    result.IssuedToken = issued;
                } else {
                    // Created by a sign-in that raced with this one: check against it.
                    account = store.Find(userId);
                }
            }
            if (limited) {
                result.Reason = "too many new accounts from this address; try again in a few minutes";
            } else if (!account) {
                result.Reason = "account could not be created";
            } else if (!platform && result.IssuedToken.empty() &&
                       !AccountTokenMatches(token, account->TokenHash)) {
                result.Reason = "account token missing or wrong for this game id";
            } else {
                result.Ok = true;
                result.Nickname = account->Nickname;
                GrantDefaultItems(store, self->m_ShopData->Catalog, account->Idx);
            }
        },
        [=] {
            post([self, sessionId, outcome, answer]() mutable {
                if (outcome->result.Ok && outcome->account) self->m_Accounts[sessionId] = *outcome->account;
                (*answer)(std::move(outcome->result));
            });
        },
        unavailable);
}

void GameServer::OnLobbyJoined(const SessionRef& session) {
    if (!m_Service) return;
    auto it = m_Accounts.find(session.Id);
    // Without a cached account USERINFO is skipped, but the game types below are still sent.
    if (it != m_Accounts.end()) {
        const Account& a = it->second;
        J_Userinfo info;
        info.DeviceID = a.UserId;
        info.Nickname = a.Nickname;
        info.NationISO2 = a.NationISO2;
        info.SysLevel = a.SysLevel;
        info.Gold = a.Gold;
        info.Chalk = a.Chalk;
        info.ChalkFree = a.ChalkFree;
        info.WinningPoints = a.WinningPoints;
        info.ServerVersionCode = m_Config.serverVersionCode;
        info.ServerVersion = m_Config.serverVersion;
        info.InterstialAdTime = m_Config.interstitialAdTime;
        m_Service->SendEvent(session.Id, ToByte(MyEventCode::USERINFO), svc::Value(info.ToJSON()));
    }
    J_GameType types;
    types.m_Info = m_Config.gameTypes;
    m_Service->SendEvent(session.Id, ToByte(MyEventCode::GET_GAME_TYPES), svc::Value(types.ToJSON()));
}

// Needs m_Service to be set; OnOperation checks that before calling. The result may be up to a
// second old.
std::string GameServer::CcuJson() {
    auto now = std::chrono::steady_clock::now();
    // The empty test covers the first call, when m_CcuAt holds no real time yet.
    if (!m_CcuCache.empty() && now - m_CcuAt < std::chrono::seconds(1)) return m_CcuCache;
    J_CCU2 ccu;
    ccu.m_Info.resize(3);
    ServiceCounts counts = m_Service->Counts();
    ccu.TotalMaster = counts.MasterSessions;
    ccu.GameRoom = counts.PlayersInRooms;
    m_Service->ForEachRoom([&](const Room& room) {
        const std::string* c0 = room.Properties.String("C0");
        auto type = c0 ? U_GameType::FromJSON(*c0) : std::nullopt;
        // Rooms whose C0 property is absent or unreadable are left out of the breakdown.
        if (!type) return;
        auto& entry = ccu.m_Info[static_cast<std::size_t>(Discipline(type->m_GameType))];
        int players = room.ActiveCount();
        if (type->IsPrivate()) {
            entry.Private += players;
        } else if (type->m_Friendly) {
            entry.Friendly += players;
        } else {
            // Slot 0 totals the ranking players of the discipline, and slots 1 to 9 split them by
            // m_Idx + 1. Two players at m_Idx 3 add 2 to slots 0 and 4; an m_Idx of 8 or more
            // lands in slot 9, a negative one in slot 1.
            entry.Ranking[0] += players;
            std::size_t slot = static_cast<std::size_t>(std::clamp(type->m_Idx + 1, 1, 9));
            entry.Ranking[slot] += players;
        }
    });
    for (const auto& [id, p] : m_Practice)
        if (p.Playing) ccu.m_Info[static_cast<std::size_t>(Discipline(p.GameType))].Single += 1;
    m_CcuCache = ccu.ToJSON();
    m_CcuAt = now;
    return m_CcuCache;
}

void GameServer::OnOperation(const SessionRef& session, const svc::Dict& parameters) {
    if (!m_Service) return;
    auto code = parameters.Integer(0);
    if (!code || *code < 0 || *code > 255) return;
    if (m_Matches->OnOperation(session, static_cast<MyEventCode>(*code), parameters)) return;
    switch (static_cast<MyEventCode>(*code)) {
    case MyEventCode::HEARTBEAT:
        m_Service->SendEvent(session.Id, ToByte(MyEventCode::HEARTBEAT), svc::Value());
        break;
    case MyEventCode::CCU:
        m_Service->SendEvent(session.Id, ToByte(MyEventCode::CCU), svc::Value(CcuJson()));
        break;
    case MyEventCode::SERVER_MAINTENANCE: {
        // The operator's window may have changed since the last look: read it, then answer.
        auto self = this;
        std::uint64_t id = session.Id;
        auto post = m_Post;
        m_Store.Post(
            [self, id, post](AccountStore& store) {
                self->SetOperatorWindow(ReadMaintenanceWindow(store));
                post([self, id] { self->AnswerMaintenance(id); });
            },
            [self, id, post](std::string_view) { post([self, id] { self->AnswerMaintenance(id); }); });
        break;
    }
    case MyEventCode::SINGLE_GAME: {
        auto playing = parameters.Bool(1);
        auto type = parameters.Integer(2);
        if (!playing || !type || *type < -1 || *type > 255) break;
        m_Practice[session.Id] = Practice{*playing, static_cast<int>(*type)};
        break;
    }
    default:
        if (auto it = m_Accounts.find(session.Id);
            it != m_Accounts.end() &&
            (m_Shop->Handle(session, it->second.Idx, static_cast<MyEventCode>(*code), parameters) ||
             m_AccountRequests->Handle(session, it->second.Idx, static_cast<MyEventCode>(*code), parameters)))
            break;
        m_Log.Write("request.unhandled", {{"user", std::string_view(session.UserId)},
                                          {"code", *code},
                                          {"name", MyEventCodeName(static_cast<int>(*code))}});
        break;
    }
}

std::string GameServer::CheckRoom(const svc::Table& properties) {
    return m_Matches->CheckRoom(properties);
}

void GameServer::OnRoomChange(const RoomChange& change) {
    m_Matches->OnRoomChange(change);
}

bool GameServer::OnRoomEvent(const SessionRef& sender, std::uint8_t code, const svc::Value& content) {
    return m_Matches->OnRoomEvent(sender, code, content);
}

void GameServer::OnTick(std::chrono::steady_clock::time_point now) {
    m_Matches->OnTick(now);
    if (!m_Polling && now >= m_NextPoll) {
        m_NextPoll = now + std::chrono::milliseconds(m_Config.operatorPollMs);
        PollOperatorChanges();
    }
}

void GameServer::AnswerMaintenance(std::uint64_t sessionId) {
    if (!m_Service) return;
    // The operator's window, when one is set, stands for the configured one.
    auto w = OperatorWindow();
    std::string startText = w ? w->Start : m_Config.maintenanceStart;
    std::string endText = w ? w->End : m_Config.maintenanceEnd;
    auto start = RecordDate::Parse(startText);
    auto end = RecordDate::Parse(endText);
    if (start && end && RecordDate::NowUtc() < *end) {
        J_ServerMaintenance m;
        m.StartDate = start->ToString();
        m.EndDate = end->ToString();
        m.Memo = w ? w->Memo : m_Config.maintenanceMemo;
        m_Service->SendEvent(sessionId, ToByte(MyEventCode::SERVER_MAINTENANCE), svc::Value(m.ToJSON()));
    } else {
        m_Service->SendEvent(sessionId, ToByte(MyEventCode::SERVER_MAINTENANCE), svc::Value());
    }
}

void GameServer::OnSessionClosed(std::uint64_t sessionId) {
    m_Accounts.erase(sessionId);
    m_Practice.erase(sessionId);
}

} // namespace srv
