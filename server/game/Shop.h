#pragma once
// The game server's money and item requests: MATCH_CHECK_CHALK, CHARGE_CHIP, ITEM_LIST,
// INVENTORY, BUY, EQUIP, EVENT_VIDEO_AD and EVENT_VIDEO_AD_REWARD, and the default items of
// a new account. Every purse change goes through the Purse on the storage worker (one
// transaction with its ledger row) and is followed by CHALK_CHIP with the new totals.
//
// Money requests (BUY, CHARGE_CHIP, EVENT_VIDEO_AD_REWARD) may carry a request id in key 10
// (a string of 1 to 64 bytes); a repeat of an id the account used before is not applied
// again: the first answer is sent again (server/PROTOCOL.md).

#include "server/config/ServerConfig.h"
#include "server/service/EventLog.h"
#include "server/service/GameHooks.h"
#include "server/store/Purse.h"
#include "server/store/StoreWorker.h"

#include "game/online/MyEventCode.h"
#include "game/online/service/Value.h"
#include "game/rules/ItemCatalog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace srv {

class Service;

// One rewarded-video offer of assets/items/rewards.csv.
struct VideoOffer {
    std::string Type;
    std::int64_t Chalk = 0; // free chalk
    std::int64_t Gold = 0;
    std::int64_t CooldownSeconds = 0;
};

// What the shop reads from the assets folder at start.
struct ShopData {
    rules::ItemCatalog Catalog;
    std::vector<rules::ChargeTier> Tiers;
    std::vector<VideoOffer> Offers;
};

// Reads items/items.csv, items/charge.csv and items/rewards.csv under `assetsDir`. Throws
// std::runtime_error naming the file and the line of the first fault.
ShopData LoadShopData(const std::string& assetsDir);
std::vector<VideoOffer> ParseVideoOffers(std::string_view fileName, std::string_view text);

// The CHALK_CHIP (and CHARGE_RESULT) content for a purse: the match code sends it to both
// players after their entry fees, and to the winner after the prize.
std::string ChalkChipJson(const Balance& purse, std::int64_t earnedChalk = 0, std::int64_t earnedGold = 0);

// Gives the account the default cue, chalk and ball set, equipped, for each type it owns
// nothing of (a new account); each with a ledger row of no cost. Runs on the storage thread.
void GrantDefaultItems(AccountStore& store, const rules::ItemCatalog& catalog, std::int64_t accountIdx);

// Runs store jobs for one kind of request and sends their answers to the session: the job
// runs on the storage worker, its events go out on the network thread.
class StoreRequests {
public:
    struct Out {
        std::uint8_t code;
        std::string json;
    };
    struct Answer {
        std::vector<Out> events;
        bool purseChanged = false;
        std::int64_t gold = 0, chalk = 0, chalkFree = 0; // the totals when changed
        bool accountGone = false;                        // deleted, or moved to another game id
    };
    StoreRequests(StoreWorker& store, EventLog& log, std::function<void(std::function<void()>)> post)
        : m_Store(store), m_Log(log), m_Post(std::move(post)) {}
    void SetService(Service* service) { m_Service = service; }
    // `after` (optional) runs on the network thread before the events are sent.
    void Run(std::uint64_t session, std::string what, std::function<Answer(AccountStore&)> job,
             std::function<void(const Answer&)> after = {});

protected:
    StoreWorker& m_Store;
    EventLog& m_Log;
    std::function<void(std::function<void()>)> m_Post;
    Service* m_Service = nullptr;
};

// The key of a money request's id on the wire.
inline constexpr std::uint8_t kRequestIdKey = 10;
inline constexpr std::size_t kMaxRequestIdBytes = 64;

class Shop : public StoreRequests {
public:
    // `post` runs a function on the network thread; `now` is the server's UTC clock in seconds.
    Shop(const ServerConfig& config, std::shared_ptr<const ShopData> data, StoreWorker& store, EventLog& log,
         std::function<void(std::function<void()>)> post, std::function<std::int64_t()> now);
    // Handles the request when its code is one of the shop's; false otherwise. `accountIdx` is
    // the signed-in account of the session.
    bool Handle(const SessionRef& session, std::int64_t accountIdx, MyEventCode code,
                const svc::Dict& parameters);

    // Called with the new totals whenever a job changed an account's purse (the game server
    // keeps its copy of the account current).
    std::function<void(std::uint64_t sessionId, std::int64_t gold, std::int64_t chalk,
                       std::int64_t chalkFree)>
        OnPurseChanged;

private:
    void CheckChalk(std::uint64_t session, std::int64_t account, const svc::Dict& p);
    void Charge(std::uint64_t session, std::int64_t account, const svc::Dict& p);
    void ItemList(std::uint64_t session, const svc::Dict& p);
    void Inventory(std::uint64_t session, std::int64_t account);
    void Buy(std::uint64_t session, std::int64_t account, const svc::Dict& p);
    void Equip(std::uint64_t session, std::int64_t account, const svc::Dict& p);
    void VideoOffers(std::uint64_t session, std::int64_t account);
    void VideoReward(std::uint64_t session, std::int64_t account, const svc::Dict& p);

    // Run, keeping the game server's copy of the purse current.
    void RunMoney(std::uint64_t session, std::string what, std::function<Answer(AccountStore&)> job);
    // The request id of a money request: none when absent; refused (logged) when malformed.
    std::optional<std::optional<std::string>> RequestId(std::uint64_t session, const svc::Dict& p);

    const ServerConfig& m_Config;
    std::shared_ptr<const ShopData> m_Data;
    std::function<std::int64_t()> m_Now;
};

} // namespace srv
