#pragma once
// The game server inside the service: sign-in (versions, maintenance, guest account tokens,
// platform ids through a verifier, accounts in the store), USERINFO and GET_GAME_TYPES pushed
// after the lobby join, the requests HEARTBEAT, CCU, SINGLE_GAME and SERVER_MAINTENANCE,
// through Shop and AccountRequests the money, item, ranking and account requests, and through
// MatchRooms the matches in rooms. Other request codes are logged and left unanswered until
// their handlers exist (the client never waits for an answer).

#include "server/config/ServerConfig.h"
#include "server/game/Account.h"
#include "server/game/Admin.h"
#include "server/game/IdentityVerifier.h"
#include "server/game/MatchRooms.h"
#include "server/game/Shop.h"
#include "server/service/EventLog.h"
#include "server/service/GameHooks.h"
#include "server/service/RateBuckets.h"
#include "server/store/AccountStore.h"
#include "server/store/StoreWorker.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace srv {

class Service;

class GameServer final : public GameHooks {
public:
    // `post` runs a function on the network thread (results of the storage worker).
    GameServer(const ServerConfig& config, StoreWorker& store, EventLog& log,
               std::function<void(std::function<void()>)> post);

    void SetService(Service* service) {
        m_Service = service;
        m_Shop->SetService(service);
        m_AccountRequests->SetService(service);
    }

    void SignIn(const SignInRequest& request, std::function<void(SignInResult)> done) override;
    void OnLobbyJoined(const SessionRef& session) override;
    void OnOperation(const SessionRef& session, const svc::Dict& parameters) override;
    void OnSessionClosed(std::uint64_t sessionId) override;
    std::string CheckRoom(const svc::Table& properties) override;
    void OnRoomChange(const RoomChange& change) override;
    bool OnRoomEvent(const SessionRef& sender, std::uint8_t code, const svc::Value& content) override;
    void OnTick(std::chrono::steady_clock::time_point now) override;

    // The server's UTC clock in seconds (the system's, shifted by clock_offset_s).
    std::int64_t NowSeconds() const;

    // The configuration was reloaded (on the network thread): the new-account limit moves to
    // the storage thread, where its buckets live. Every other key is read where it is used.
    void Reconfigure();

    // Maintenance is on: the switch is set, or the configured window or the one an operator
    // set (`admin maintenance`, read at each sign-in and maintenance request) is running.
    bool InMaintenance() const;
    // The J_CCU2 text from the service's real counts (kept for a second: every client asks
    // every five seconds).
    std::string CcuJson();

private:
    struct Practice {
        bool Playing = false;
        int GameType = 0;
    };

    const ServerConfig& m_Config;
    StoreWorker& m_Store;
    EventLog& m_Log;
    std::function<void(std::function<void()>)> m_Post;
    std::unique_ptr<IdentityVerifier> m_Verifier;
    // Accounts created per remote address. Only the sign-in's storage job reads it, so it
    // lives on the storage thread, where the store says whether an account is new.
    RateBuckets m_NewAccounts;
    Service* m_Service = nullptr;
    std::unique_ptr<MatchRooms> m_Matches;
    std::unordered_map<std::uint64_t, Account> m_Accounts; // signed-in master sessions
    std::unordered_map<std::uint64_t, Practice> m_Practice;
    // The operator's window from the database (read on the storage thread, used on others).
    void SetOperatorWindow(std::optional<MaintenanceWindow> window);
    std::optional<MaintenanceWindow> OperatorWindow() const;
    mutable std::mutex m_WindowMutex;
    std::optional<MaintenanceWindow> m_OperatorWindow;
    void AnswerMaintenance(std::uint64_t sessionId);

    std::shared_ptr<const ShopData> m_ShopData;
    std::unique_ptr<Shop> m_Shop;
    std::unique_ptr<AccountRequests> m_AccountRequests;
    std::string m_CcuCache;
    std::chrono::steady_clock::time_point m_CcuAt{};

    // Purse changes made beside the server (`admin grant`, `admin refund`: ledger rows with an
    // "operator:" reference): every `operator_poll_ms` one storage job reads the ledger rows
    // after the last one seen, and each signed-in owner's copy of the account takes the
    // store's balance and gets CHALK_CHIP. The first poll, queued before any sign-in, only
    // notes where the ledger ends.
    void PollOperatorChanges();
    std::int64_t m_LedgerSeen = -1; // storage thread
    bool m_Polling = false;         // network thread
    std::chrono::steady_clock::time_point m_NextPoll{};
};

} // namespace srv
