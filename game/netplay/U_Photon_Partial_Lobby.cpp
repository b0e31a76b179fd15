// U_Photon, the lobby side: signing in, the account data the server sends, the menus'
// requests, a lost connection, and the way back from a room to the master server and the
// main menu.

#include "game/online/U_Photon.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/storage/Settings.h"
#include "game/menus/LobbyView.h"
#include "game/menus/NoticeHooks.h"
#include "game/menus/U_Popup_Message.h"
#include "game/menus/U_Popup_Reconnecting.h"
#include "game/menus/U_Popup_ServerMaintenance.h"
#include "game/menus/U_Popup_Wait.h"
#include "game/netplay/PhotonWire.h"
#include "game/online/GPhotonManager.h"
#include "game/online/MyEventCode.h"
#include "game/online/US_Settings.h"
#include "game/online/records/J_ChalkChip.h"
#include "game/state/U_State.h"
#include "game/util/KeyChain.h"
#include "game/util/PlatformServices.h"

#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <random>
#include <utility>

namespace {

constexpr std::uint8_t kGameOperation = 100;
// The lowest game-server version this client speaks to.
constexpr int kMinServerVersion = 25;
// Seconds between two ranking requests of one period.
constexpr float kRankingInterval = 5.0f;

// The record a server message carries as JSON text; none (with the record's own warning)
// when the content is no text or does not parse.
template <class R> std::optional<R> Record(const svc::Value& content) {
    const std::string* text = content.As<std::string>();
    if (!text) {
        eng::Log::Warning("U_Photon: a server message without its record text");
        return std::nullopt;
    }
    return R::FromJSON(*text);
}

// Whether a server message came without a record (SERVER_MAINTENANCE with no window).
bool IsEmpty(const svc::Value& content) {
    if (content.IsNil()) return true;
    const std::string* text = content.As<std::string>();
    return text && text->find_first_not_of(" \t\r\n") == std::string::npos;
}

// The whole text as a decimal number, or none.
std::optional<long long> Number(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

// Codes logged before dispatch in a debug build: all but the frequent ones.
bool LoggedCode(std::uint8_t code) {
    for (int quiet : {6, 7, 20, 30, 31, 34, 40})
        if (code == quiet) return false;
    return true;
}

// The keychain's name of a guest id's account token (also its settings key in older builds).
std::string TokenKey(const std::string& gameId) {
    return "ACCOUNT_TOKEN." + gameId;
}

// The account token kept for a game id, empty when none. Older builds kept it in the player's
// settings: such an entry moves to the keychain once and leaves the settings (it stays there
// only while the keychain cannot take it, so it is never lost).
std::string StoredToken(const std::string& gameId) {
    PlatformServices& platform = PlatformServices::Get();
    const std::string key = TokenKey(gameId);
    eng::Settings& settings = eng::Settings::User();
    if (!settings.Has(key)) return platform.ReadSecret(key);
    const std::string old = settings.GetString(key);
    std::string kept = platform.ReadSecret(key);
    if (kept.empty() && !old.empty()) {
        if (!platform.WriteSecret(key, old)) {
            eng::Log::Warning("U_Photon: the account token stays in the settings until it can be kept apart");
            return old;
        }
        kept = old;
    }
    settings.Delete(key);
    settings.Save();
    return kept;
}

void StopRematchTasks(U_Photon& self) {
    self.StopCoroutine(self.m_IE_Rematch);
    self.m_IE_Rematch = {};
    if (U_State* state = U_State::S()) {
        state->StopCoroutine(state->m_IE_Rematch);
        state->m_IE_Rematch = {};
    }
}

void ShowMessage(std::string_view title, std::string_view text, std::function<void()> closed) {
    U_Popup_Message* box = U_Popup_Message::S();
    if (!box) {
        eng::Log::Warning("U_Photon: no message box for \"" + std::string(text) + "\"");
        if (closed) closed();
        return;
    }
    box->Show(title, text);
    box->Closed = std::move(closed);
}

} // namespace

// ---- sign-in ----

std::string U_Photon::MasterAddress() const {
    std::string address = m_MasterServerAddress;
    if (address.empty())
        if (const char* env = std::getenv("BILLIARDS_MASTER")) address = env;
    if (address.empty()) {
        const U_State* state = U_State::S();
        address = US_Settings::S().ServerHost(state && state->LocalServer());
    }
    if (!address.empty() && address.find("://") == std::string::npos) address = "ws://" + address;
    return address;
}

std::string U_Photon::WebAddress() const {
    std::string master = MasterAddress();
    std::string scheme = "http://";
    if (auto sep = master.find("://"); sep != std::string::npos) {
        if (master.compare(0, sep, "wss") == 0) scheme = "https://";
        master.erase(0, sep + 3);
    }
    // Only the host and port; the documents have paths of their own.
    if (auto slash = master.find('/'); slash != std::string::npos) master.erase(slash);
    return master.empty() ? std::string() : scheme + master;
}

bool U_Photon::Login(const std::string& ID, const std::string& Nickname) {
    GPhotonManager* manager = GPhotonManager::S();
    U_State* state = U_State::S();
    if (!manager || !state) {
        eng::Log::Error("U_Photon: Login without the connection manager or the game state");
        return false;
    }
    const J_LoginInfo post = GetLoginInfo(Nickname, false);
    std::string id = ID;
    constexpr auto platform = eng::AppSettings::platform();
    const bool mobile =
        platform == eng::RuntimePlatform::Android || platform == eng::RuntimePlatform::IPhonePlayer;
    if (state->LocalServer() && !mobile) {
        const auto type = state->m_LoginType == U_State::LOGIN::GUEST ? U_State::GAMEID_TYPE::TEST_GUEST
                                                                      : U_State::GAMEID_TYPE::TEST_GOOGLEPLAY;
        id = U_State::MakeGameID(type,
                                 std::to_string(state->m_DebugDeviceID) + state->deviceUniqueIdentifier());
    }
    m_GameID = id;
    m_Send_Ranking_Time = {};
    manager->m_Logined = false;
    state->m_ERROR = U_State::ERROR::NONE;
    m_UserInfo = {};
    m_ChampInfo = {};
    m_Event_Gift = {};
    ResetInventory();
    manager->m_MasterAddress = MasterAddress();
    // A guest id signed in before proves it is the same player with the token it was given;
    // a platform id with the platform's credential.
    manager->Client().Auth.AccountToken = StoredToken(id);
    manager->Client().Auth.PlatformCredential = state->m_LoginType == U_State::LOGIN::GUEST
                                                    ? std::string()
                                                    : PlatformServices::Get().LocalUserCredential();
    return manager->Login(id, id, post.ToJSON(), "1");
}

J_LoginInfo U_Photon::GetLoginInfo(const std::string& Nickname, bool InGameScene) const {
    const US_Settings& build = US_Settings::S();
    J_LoginInfo info;
    info.Nickname = Nickname;
    info.VersionCode = build.m_VersionCode;
    info.ClientVersion = build.m_Version;
    info.InGameScene = InGameScene;
    if (eng::AppSettings::platform() == eng::RuntimePlatform::IPhonePlayer)
        info.ID2 = KeyChain::GetGameCenterPlayerID();
    return info;
}

void U_Photon::ResetInventory() {
    m_Inventory = m_DefaultInventory.Clone();
}

void U_Photon::Logout() {
    if (GPhotonManager* manager = GPhotonManager::S()) manager->Disconnect(false, false, true);
}

// ---- requests ----

namespace {

// Operation 100 with the code in key 0 and the arguments in keys 1, 2, … in order; dropped
// by the connection manager when not connected.
// The request id's key in a money request.
constexpr std::uint8_t kRequestIdKey = 10;
// Money requests kept for a resend at most; an older one still waiting is given up.
constexpr std::size_t kMaxPendingMoneyRequests = 16;

// The platform credential's key in the migration requests.
constexpr std::uint8_t kCredentialKey = 9;

void SendRequest(MyEventCode code, const std::vector<svc::Value>& args, const std::string* requestId) {
    svc::Dict param;
    param.Reserve(args.size() + 2);
    param.Set(0, svc::Value(ToByte(code)));
    std::uint8_t key = 1;
    for (const svc::Value& arg : args)
        param.Set(key++, arg);
    if (requestId) param.Set(kRequestIdKey, svc::Value(*requestId));
    PhotonWire::Get().SendOperation(param, kGameOperation);
}

// A migration request: the platform id to take over in key 1, and in key 9 the platform's
// proof that this player owns it (the server moves nothing without it).
void SendMigrationRequest(MyEventCode code, const std::string& platformId) {
    svc::Dict param;
    param.Set(0, svc::Value(ToByte(code)));
    param.Set(1, svc::Value(platformId));
    param.Set(kCredentialKey, svc::Value(PlatformServices::Get().LocalUserCredential()));
    PhotonWire::Get().SendOperation(param, kGameOperation);
}

void SendRequest(MyEventCode code, std::initializer_list<svc::Value> args = {}) {
    SendRequest(code, std::vector<svc::Value>(args), nullptr);
}

// 128 random bits as 32 hex digits: unique per request, also across restarts of the game.
std::string NewRequestId() {
    std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int b = 0; b < 8; ++b, word >>= 4)
            id.push_back(hex[word & 15]);
    }
    return id;
}

} // namespace

void U_Photon::Send_Myinfo() {
    SendRequest(MyEventCode::MYINFO);
}

void U_Photon::Send_Ranking(int DWMS, int Pos) {
    if (DWMS < 0 || DWMS >= static_cast<int>(m_Send_Ranking_Time.size())) {
        eng::Log::Warning("U_Photon: ranking period " + std::to_string(DWMS) + " does not exist");
        return;
    }
    const float now = eng::Time::time();
    if (now < m_Send_Ranking_Time[DWMS]) {
        LobbyView::Get().ShowStoredRanking(DWMS);
        return;
    }
    m_Send_Ranking_Time[DWMS] = now + kRankingInterval;
    SendRequest(MyEventCode::RANKING, {svc::Value(std::int32_t{DWMS}), svc::Value(std::int32_t{Pos})});
}

void U_Photon::Send_GetUserinfo(std::int64_t IdxDB) {
    SendRequest(MyEventCode::GET_USERINFO, {svc::Value(IdxDB)});
}

void U_Photon::Send_Itemlist(const std::string& ItemType) {
    SendRequest(MyEventCode::ITEM_LIST, {svc::Value(ItemType)});
}

void U_Photon::Send_Inventory() {
    SendRequest(MyEventCode::INVENTORY);
}

void U_Photon::Send_Equip(const std::string& ItemType, const std::string& ItemName) {
    SendRequest(MyEventCode::EQUIP, {svc::Value(ItemType), svc::Value(ItemName)});
}

void U_Photon::Send_Buy(std::int64_t IdxItem, const std::string& ItemType) {
    SendMoneyRequest(MyEventCode::BUY, {svc::Value(IdxItem), svc::Value(ItemType)});
}

void U_Photon::Send_Event_Video_AD() {
    SendRequest(MyEventCode::EVENT_VIDEO_AD);
}

void U_Photon::Send_Event_Video_AD_Reward(const std::string& Type) {
    SendMoneyRequest(MyEventCode::EVENT_VIDEO_AD_REWARD, {svc::Value(Type)});
}

void U_Photon::Send_Charge_Chip(int Tier) {
    SendMoneyRequest(MyEventCode::CHARGE_CHIP, {svc::Value(std::int32_t{Tier})});
}

void U_Photon::SendMoneyRequest(MyEventCode code, std::vector<svc::Value> args) {
    if (m_MoneyRequests.size() >= kMaxPendingMoneyRequests) m_MoneyRequests.pop_front();
    m_MoneyRequests.push_back({code, std::move(args), NewRequestId()});
    const MoneyRequest& r = m_MoneyRequests.back();
    SendRequest(r.Code, r.Args, &r.RequestId);
}

void U_Photon::ResendMoneyRequests() {
    for (const MoneyRequest& r : m_MoneyRequests)
        SendRequest(r.Code, r.Args, &r.RequestId);
}

void U_Photon::MoneyRequestAnswered(MyEventCode code) {
    for (auto it = m_MoneyRequests.begin(); it != m_MoneyRequests.end(); ++it)
        if (it->Code == code) {
            m_MoneyRequests.erase(it);
            return;
        }
}

void U_Photon::Send_AccountMigrationCheck(const std::string& MasterDeviceID) {
    eng::Log::Info("ACCOUNT_MIGRATION_CHECK: " + MasterDeviceID);
    SendMigrationRequest(MyEventCode::ACCOUNT_MIGRATION_CHECK, MasterDeviceID);
}

void U_Photon::Send_AccountMigration(const std::string& MasterDeviceID) {
    SendMigrationRequest(MyEventCode::ACCOUNT_MIGRATION, MasterDeviceID);
}

void U_Photon::Send_DeleteAccount() {
    SendRequest(MyEventCode::DELETE_ACCOUNT);
}

void U_Photon::Send_UserPicture(const std::string& PicURL) {
    if (PicURL.empty()) return;
    SendRequest(MyEventCode::USER_PICTURE, {svc::Value(PicURL)});
}

void U_Photon::Send_SingleGame(bool Playing, GameType GType) {
    SendRequest(MyEventCode::SINGLE_GAME,
                {svc::Value(Playing), svc::Value(static_cast<std::int32_t>(GType))});
}

void U_Photon::Send_CCU() {
    if (GPhotonManager* manager = GPhotonManager::S()) manager->SendOperation(m_CCU_OP, kGameOperation);
}

eng::Task U_Photon::IE_ServerMaintenance() {
    for (;;) {
        // Close to a known window (or past it) the poll runs every minute, else every three.
        const std::optional<std::chrono::seconds> left = m_ServerMaintenance.RemainingTime();
        const bool soon = !left || *left <= std::chrono::minutes(5);
        co_await eng::WaitForSeconds(soon ? 60.0f : 180.0f);
        SendRequest(MyEventCode::SERVER_MAINTENANCE);
    }
}

// ---- what the server sends ----

void U_Photon::CallbackLobbyEvent(std::uint8_t eventCode, const svc::Value& content, int senderId) {
    if (eng::AppSettings::isDebugBuild() && LoggedCode(eventCode))
        eng::Log::Warning(std::string(MyEventCodeName(eventCode)));
    // Every code here is a server message (actor 0). The other player of a room can raise an
    // event of any code, and must not sign this player out, replace the account or the purse.
    if (senderId != 0) return;
    LobbyView& view = LobbyView::Get();
    switch (static_cast<MyEventCode>(eventCode)) {
    case MyEventCode::USERINFO:
        if (auto info = Record<J_Userinfo>(content)) Proc_USERINFO(*info);
        break;
    case MyEventCode::MYINFO:
        if (auto info = Record<J_Myinfo>(content)) view.ShowMyinfo(*info);
        break;
    case MyEventCode::RANKING:
        if (auto ranking = Record<J_Ranking>(content)) view.TakeRanking(*ranking);
        break;
    case MyEventCode::ITEM_LIST:
        if (auto list = Record<J_Itemlist>(content)) view.ShowItemlist(*list);
        break;
    case MyEventCode::INVENTORY:
        // The answer to a purchase (and to an inventory request, which changes nothing).
        MoneyRequestAnswered(MyEventCode::BUY);
        if (auto inventory = Record<J_Inventory>(content)) {
            m_Inventory = std::move(*inventory);
            view.RefreshCueDisplay();
        }
        break;
    case MyEventCode::EVENT_VIDEO_AD:
        if (auto offers = Record<J_Event_Video_AD>(content)) view.TakeVideoAd(*offers);
        break;
    case MyEventCode::EVENT_VIDEO_AD_REWARD:
        MoneyRequestAnswered(MyEventCode::EVENT_VIDEO_AD_REWARD);
        if (auto reward = Record<J_Event_Video_Ad_Reward>(content)) view.TakeVideoAdReward(*reward);
        break;
    case MyEventCode::CHARGE_RESULT:
        MoneyRequestAnswered(MyEventCode::CHARGE_CHIP);
        if (auto result = Record<J_ChalkChip>(content)) {
            m_UserInfo.Chalk = result->Chalk;
            m_UserInfo.ChalkFree = result->ChalkFree;
            m_UserInfo.Gold = result->Gold;
            if (result->EarnedChalk > 0 || result->EarnedGold > 0)
                ShowMessage("NOTICE", "PURCHASE_COMPLETED", {});
            else if (result->EarnedGold < 0)
                view.ShowNotEnoughChalk("FREE_CHALK_DONT_BUY");
            else if (U_State::IsGameScene())
                ShowMessage("NOTICE", "NOT_ENOUGH_CHALK", [this] { GoMasterServer(); });
            else
                view.ShowNotEnoughChalk({});
        }
        break;
    case MyEventCode::CHALK_CHIP:
        if (auto purse = Record<J_ChalkChip>(content)) {
            m_UserInfo.Chalk = purse->Chalk;
            m_UserInfo.ChalkFree = purse->ChalkFree;
            m_UserInfo.Gold = purse->Gold;
        }
        break;
    case MyEventCode::CCU:
        if (auto counts = Record<J_CCU2>(content)) {
            m_CCU = std::move(*counts);
            view.RefreshRoomCounts(m_CCU);
        }
        break;
    case MyEventCode::GET_GAME_TYPES:
        if (auto types = Record<J_GameType>(content)) m_GameTypeList = std::move(*types);
        break;
    case MyEventCode::SERVER_MAINTENANCE:
        if (IsEmpty(content)) {
            if (U_Popup_ServerMaintenance* banner = U_Popup_ServerMaintenance::S()) banner->HideMaintenance();
            m_ServerMaintenance.StartDate.clear();
        } else if (auto window = Record<J_ServerMaintenance>(content)) {
            m_ServerMaintenance = std::move(*window);
        }
        break;
    case MyEventCode::GET_USERINFO:
        if (auto info = Record<J_GetUserinfo>(content)) view.ShowPlayerCard(*info);
        break;
    case MyEventCode::ACCOUNT_MIGRATION:
        if (auto result = Record<J_AccountMigration>(content)) view.TakeAccountMigration(*result);
        break;
    case MyEventCode::ACCOUNT_MIGRATION_CHECK:
        if (auto check = Record<J_AccountMigrationCheck>(content)) view.TakeAccountMigrationCheck(*check);
        break;
    case MyEventCode::DELETE_ACCOUNT:
        if (U_State* state = U_State::S()) state->UserLogout();
        break;
    default:
        break; // the match side's, or not the client's
    }
}

void U_Photon::Proc_USERINFO(const J_Userinfo& Info) {
    if (Info.ServerVersion < kMinServerVersion) {
        eng::Log::Warning("U_Photon: server version " + std::to_string(Info.ServerVersion) +
                          " is too old; signing out");
        if (U_State* state = U_State::S()) state->UserLogout();
        return;
    }
    m_UserInfo = Info;
    m_GameID = Info.DeviceID;
    m_Nickname = Info.Nickname;
    // Later reconnects present the nickname the server knows.
    if (GPhotonManager* manager = GPhotonManager::S())
        manager->Client().Auth.PostData = GetLoginInfo(m_Nickname, false).ToJSON();
    // Signed in again after a lost connection: what was asked and never answered goes again.
    ResendMoneyRequests();
}

// ---- service callbacks ----

void U_Photon::OnCustomAuthenticationFailed(const std::string& reason) {
    eng::Log::Warning("Callback : OnCustomAuthenticationFailed");
    U_State* state = U_State::S();
    const std::optional<long long> code = Number(reason);
    if (code && *code == static_cast<int>(MyErrorCode::MAINTENANCE)) {
        eng::Log::Error("MAINTENANCE");
        if (state) state->m_ERROR = U_State::ERROR::SERVER_MAINTENANCE;
    } else if (code && *code == static_cast<int>(MyErrorCode::VERSION_CODE_FAILED)) {
        eng::Log::Error("VERSION_CODE_FAILED");
        if (state) state->m_ERROR = U_State::ERROR::VERSION_CODE;
        if (GPhotonManager* manager = GPhotonManager::S()) {
            manager->m_Hearbeat = false;
            manager->Disconnect(true, false, true);
        }
        StopRematchTasks(*this);
        ShowMessage("NOTICE", "NETMSG_OLDVERSION", [] {
            NoticeHooks::Get().OpenStorePage();
            if (U_State* s = U_State::S()) s->LoadLevel("logo");
        });
    } else {
        eng::Log::Error(code ? "MyErrorCode : " + std::to_string(*code) : "Error : " + reason);
        if (state) state->m_ERROR = U_State::ERROR::AUTHENTICATION;
    }
}

void U_Photon::OnAccountTokenIssued(const std::string& token) {
    if (m_WillDestroy || m_GameID.empty()) return;
    // This session's reconnects present it whatever happens to the keychain.
    if (GPhotonManager* manager = GPhotonManager::S()) manager->Client().Auth.AccountToken = token;
    if (!PlatformServices::Get().WriteSecret(TokenKey(m_GameID), token))
        eng::Log::Error("U_Photon: the account token of " + m_GameID +
                        " could not be kept; the next start cannot sign this guest in");
}

void U_Photon::OnJoinedLobby() {
    if (m_WillDestroy) return;
    if (GPhotonManager* manager = GPhotonManager::S()) manager->m_Hearbeat = true;
    U_State* state = U_State::S();
    if (state) {
        state->m_GoMasterServer = false;
        state->m_ERROR = U_State::ERROR::NONE;
        state->m_MatchStart = false;
        state->m_RankingMatch = false;
    }
    if (U_State::IsMainScene()) {
        if (U_Popup_Wait* wait = U_Popup_Wait::S()) wait->Hide();
        LobbyView::Get().RefreshCueDisplay();
    }
    if (U_State::IsGameScene() && state && state->IsSingleGame())
        Send_SingleGame(true, m_GameType.GetGameType());
    Send_CCU();
}

void U_Photon::OnDisconnected(const std::string& /*cause*/) {
    if (m_WillDestroy) return;
    GPhotonManager* manager = GPhotonManager::S();
    // A disconnect the game asked for.
    if (manager && manager->m_InternalForceDisconnect) return;
    StopRematchTasks(*this);
    U_State* state = U_State::S();
    if (U_State::IsGameScene() && !(state && state->IsSingleGame())) {
        ShowMessage("NOTICE", "DISCONNECTED", [this] { GoMasterServer(); });
    } else if (U_State::IsMainScene()) {
        if (manager) {
            manager->m_OnJoinedRoom = GPhotonManager::STATE::NONE;
            // The heartbeat's reconnect loop brings the client back.
            manager->m_Hearbeat = true;
        }
        if (U_Popup_Reconnecting* notice = U_Popup_Reconnecting::S()) notice->Show();
    }
}

// ---- back to the master server ----

void U_Photon::GoMasterServer() {
    StartCoroutine(IE_GoMasterServer());
}

eng::Task U_Photon::IE_GoMasterServer() {
    eng::Log::Info("GoMasterServer");
    StopRematchTasks(*this);
    if (U_State* state = U_State::S()) state->m_GoMasterServer = true;
    co_await ConnectToMasterServer(false);
    co_await eng::WaitWhile([] {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->m_OnJoinedLobby != GPhotonManager::STATE::FAILED && !m->m_Logined;
    });
    if (U_State* state = U_State::S())
        state->LoadLevel("main");
    else
        eng::World::Current().LoadScene("main");
}

eng::Task U_Photon::ConnectToMasterServer(bool InGameScene) {
    GPhotonManager* manager = GPhotonManager::S();
    if (!manager) co_return;
    manager->Disconnect(true, false, true);
    co_await eng::WaitUntil([] {
        GPhotonManager* m = GPhotonManager::S();
        return !m || m->IsDisconnected();
    });
    manager = GPhotonManager::S();
    if (!manager) co_return;
    manager->m_InternalForceDisconnect = false;
    svc::ServiceClient& client = manager->Client();
    if (!client.Auth.UserId.empty()) client.Auth.PostData = GetLoginInfo(m_Nickname, InGameScene).ToJSON();
    const std::string address = client.MasterAddress().empty() ? MasterAddress() : client.MasterAddress();
    if (!client.ConnectToMaster(address)) eng::Log::Warning("U_Photon: could not reconnect to " + address);
}
