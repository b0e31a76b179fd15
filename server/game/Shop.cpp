#include "server/game/Shop.h"

#include "server/service/Service.h"
#include "server/store/Purse.h"

#include "game/online/records/J_ChalkChip.h"
#include "game/online/records/J_Event_Video_AD.h"
#include "game/online/records/J_Event_Video_Ad_Reward.h"
#include "game/online/records/J_Inventory.h"
#include "game/online/records/J_Itemlist.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace srv {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string InventoryJson(AccountStore& store, std::int64_t account) {
    J_Inventory inv;
    for (const auto& r : store.Query("SELECT item_name, item_type, equipped, acquired_at FROM items_owned "
                                     "WHERE account_idx = ? ORDER BY item_type, acquired_at, item_name",
                                     {account})) {
        J_Inventory::INFO e;
        e.Name = r.Text(0);
        e.Type = r.Text(1);
        e.Use = r.Int(2) != 0;
        inv.m_Info.push_back(std::move(e));
    }
    return inv.ToJSON();
}

std::int64_t Field(const std::string& where, std::string_view text) {
    std::int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0)
        throw std::runtime_error(where + "\"" + std::string(text) + "\" is no whole number of at least 0");
    return v;
}

} // namespace

std::string ChalkChipJson(const Balance& b, std::int64_t earnedChalk, std::int64_t earnedGold) {
    J_ChalkChip c;
    c.Chalk = b.Chalk;
    c.ChalkFree = b.ChalkFree;
    c.Gold = b.Gold;
    c.EarnedChalk = earnedChalk;
    c.EarnedGold = earnedGold;
    return c.ToJSON();
}

std::vector<VideoOffer> ParseVideoOffers(std::string_view fileName, std::string_view text) {
    std::vector<VideoOffer> offers;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string where = std::string(fileName) + ":" + std::to_string(number) + ": ";
        if (!header) {
            if (line != "Type,Chalk,Gold,CooldownSeconds")
                throw std::runtime_error(where + "the header must be Type,Chalk,Gold,CooldownSeconds");
            header = true;
            continue;
        }
        std::vector<std::string> f;
        std::stringstream ls(line);
        std::string cell;
        while (std::getline(ls, cell, ','))
            f.push_back(cell);
        if (f.size() != 4 || f[0].empty()) throw std::runtime_error(where + "4 fields expected");
        VideoOffer o{f[0], Field(where, f[1]), Field(where, f[2]), Field(where, f[3])};
        if (o.CooldownSeconds <= 0) throw std::runtime_error(where + "the cool-down must be above 0");
        offers.push_back(std::move(o));
    }
    if (offers.empty()) throw std::runtime_error(std::string(fileName) + ": no offers");
    return offers;
}

ShopData LoadShopData(const std::string& assetsDir) {
    ShopData data;
    std::string error;
    std::string items = assetsDir + "/items/items.csv";
    auto catalog = rules::ItemCatalog::Parse(items, ReadFile(items), error);
    if (!catalog) throw std::runtime_error("item catalogue: " + error);
    data.Catalog = std::move(*catalog);
    std::string charge = assetsDir + "/items/charge.csv";
    auto tiers = rules::ParseChargeTiers(charge, ReadFile(charge), error);
    if (!tiers) throw std::runtime_error("exchange tiers: " + error);
    data.Tiers = std::move(*tiers);
    std::string rewards = assetsDir + "/items/rewards.csv";
    data.Offers = ParseVideoOffers(rewards, ReadFile(rewards));
    return data;
}

void GrantDefaultItems(AccountStore& store, const rules::ItemCatalog& catalog, std::int64_t accountIdx) {
    Purse purse(store);
    // One look at what the account owns (every sign-in asks; most have all three kinds).
    std::vector<std::string> owned;
    for (const auto& r :
         store.Query("SELECT DISTINCT item_type FROM items_owned WHERE account_idx = ?", {accountIdx}))
        owned.push_back(r.Text(0));
    for (rules::ItemType t : {rules::ItemType::Cue, rules::ItemType::Chalk, rules::ItemType::Ball}) {
        std::string type(rules::ItemTypeName(t));
        if (std::find(owned.begin(), owned.end(), type) != owned.end()) continue;
        const rules::ItemInfo& item = catalog.Default(t);
        StoreTransaction tx(store);
        // The zero-cost ledger row keeps "every owned item has its row" true for gifts too.
        if (!purse.ChangeInTransaction(accountIdx, {}, "default item", "item:" + item.name)) continue;
        store.Execute("INSERT INTO items_owned (account_idx, item_name, item_type, equipped, acquired_at) "
                      "VALUES (?,?,?,1,?)",
                      {accountIdx, item.name, type, UtcNowText()});
        tx.Commit();
    }
}

Shop::Shop(const ServerConfig& config, std::shared_ptr<const ShopData> data, StoreWorker& store,
           EventLog& log, std::function<void(std::function<void()>)> post, std::function<std::int64_t()> now)
    : StoreRequests(store, log, std::move(post)), m_Config(config), m_Data(std::move(data)),
      m_Now(std::move(now)) {
    // The purse's new totals reach the game server's copy of the account before CHALK_CHIP.
}

bool Shop::Handle(const SessionRef& session, std::int64_t account, MyEventCode code, const svc::Dict& p) {
    switch (code) {
    case MyEventCode::MATCH_CHECK_CHALK:
        CheckChalk(session.Id, account, p);
        return true;
    case MyEventCode::CHARGE_CHIP:
        Charge(session.Id, account, p);
        return true;
    case MyEventCode::ITEM_LIST:
        ItemList(session.Id, p);
        return true;
    case MyEventCode::INVENTORY:
        Inventory(session.Id, account);
        return true;
    case MyEventCode::BUY:
        Buy(session.Id, account, p);
        return true;
    case MyEventCode::EQUIP:
        Equip(session.Id, account, p);
        return true;
    case MyEventCode::EVENT_VIDEO_AD:
        VideoOffers(session.Id, account);
        return true;
    case MyEventCode::EVENT_VIDEO_AD_REWARD:
        VideoReward(session.Id, account, p);
        return true;
    default:
        return false;
    }
}

void StoreRequests::Run(std::uint64_t session, std::string what, std::function<Answer(AccountStore&)> job,
                        std::function<void(const Answer&)> after) {
    auto post = m_Post;
    StoreRequests* self = this;
    m_Store.Post(
        [=](AccountStore& store) {
            Answer answer = job(store);
            post([self, session, answer, after] {
                if (after) after(answer);
                if (!self->m_Service) return;
                for (const auto& e : answer.events)
                    self->m_Service->SendEvent(session, e.code, svc::Value(e.json));
            });
        },
        [self, what](std::string_view fault) {
            // The request fails alone; the client's wait indicator times out.
            self->m_Log.Write("store.error", {{"request", std::string_view(what)}, {"what", fault}});
        });
}

void Shop::RunMoney(std::uint64_t session, std::string what, std::function<Answer(AccountStore&)> job) {
    Run(session, std::move(what), std::move(job), [this, session](const Answer& a) {
        if (a.purseChanged && OnPurseChanged) OnPurseChanged(session, a.gold, a.chalk, a.chalkFree);
    });
}

std::optional<std::optional<std::string>> Shop::RequestId(std::uint64_t session, const svc::Dict& p) {
    const svc::Value* v = p.Find(kRequestIdKey);
    if (!v || v->IsNil()) return std::optional<std::string>{};
    const std::string* s = p.String(kRequestIdKey);
    if (!s || s->empty() || s->size() > kMaxRequestIdBytes) {
        m_Log.Write("request.refused", {{"session", static_cast<std::int64_t>(session)},
                                        {"why", "request id must be 1 to 64 bytes"}});
        return std::nullopt;
    }
    return std::optional<std::string>{*s};
}

void Shop::CheckChalk(std::uint64_t session, std::int64_t account, const svc::Dict& p) {
    auto typeId = p.Integer(1);
    const J_GameType::INFO* type = nullptr;
    for (const auto& t : m_Config.gameTypes)
        if (typeId && t.Type == *typeId) type = &t;
    std::int64_t feeChalk = type ? type->Chalk : 0, feeChip = type ? type->Chip : 0;
    bool known = type != nullptr;
    RunMoney(session, "MATCH_CHECK_CHALK", [=](AccountStore& store) {
        Answer a;
        auto b = Purse(store).Get(account);
        std::string verdict = "0";
        if (!known || !b || b->Chalk < feeChalk)
            verdict = "-1"; // an unknown room type has no fee anyone could pay
        else if (b->Gold < feeChip)
            verdict = "-2";
        a.events.push_back({ToByte(MyEventCode::MATCH_CHECK_CHALK), verdict});
        return a;
    });
}

void Shop::Charge(std::uint64_t session, std::int64_t account, const svc::Dict& p) {
    auto tier = p.Integer(1);
    auto id = RequestId(session, p);
    if (!id) return;
    if (!tier || *tier < 0 || *tier >= static_cast<std::int64_t>(m_Data->Tiers.size())) {
        m_Log.Write("request.refused", {{"session", static_cast<std::int64_t>(session)},
                                        {"why", "CHARGE_CHIP: no such exchange tier"}});
        return;
    }
    rules::ChargeTier t = m_Data->Tiers[static_cast<std::size_t>(*tier)];
    std::optional<std::string> requestId = *id;
    RunMoney(session, "CHARGE_CHIP", [=](AccountStore& store) {
        Purse purse(store);
        Answer a;
        bool changed = false;
        auto apply = [&]() -> std::string {
            auto ref = requestId ? "request:" + *requestId : std::string("exchange");
            auto after = purse.ChangeInTransaction(account, {t.chips, -t.chalk, 0}, "chips for chalk", ref);
            if (after) {
                changed = true;
                return ChalkChipJson(*after, 0, t.chips);
            }
            auto b = purse.Get(account).value_or(Balance{});
            // Only bought chalk buys chips: -1 chips tells the player the free chalk would
            // have been enough but cannot be used.
            return ChalkChipJson(b, 0, b.ChalkFree >= t.chalk ? -1 : 0);
        };
        std::string json = requestId ? purse.Once(account, *requestId, apply) : [&] {
            StoreTransaction tx(store);
            auto r = apply();
            tx.Commit();
            return r;
        }();
        a.events.push_back({ToByte(MyEventCode::CHARGE_RESULT), json});
        if (changed) {
            auto b = purse.Get(account).value_or(Balance{});
            a.purseChanged = true;
            a.gold = b.Gold;
            a.chalk = b.Chalk;
            a.chalkFree = b.ChalkFree;
            a.events.push_back({ToByte(MyEventCode::CHALK_CHIP), ChalkChipJson(b)});
        }
        return a;
    });
}

void Shop::ItemList(std::uint64_t session, const svc::Dict& p) {
    const std::string* typeName = p.String(1);
    auto type = typeName ? rules::ParseItemType(*typeName) : std::nullopt;
    J_Itemlist list;
    if (type)
        for (const auto& item : m_Data->Catalog.OfType(*type)) {
            if (!item.OnSale()) continue;
            list.m_Info.push_back(
                {item.idx, item.name, static_cast<int>(item.chalk), static_cast<int>(item.gold)});
        }
    if (m_Service) m_Service->SendEvent(session, ToByte(MyEventCode::ITEM_LIST), svc::Value(list.ToJSON()));
}

void Shop::Inventory(std::uint64_t session, std::int64_t account) {
    RunMoney(session, "INVENTORY", [=](AccountStore& store) {
        Answer a;
        a.events.push_back({ToByte(MyEventCode::INVENTORY), InventoryJson(store, account)});
        return a;
    });
}

void Shop::Buy(std::uint64_t session, std::int64_t account, const svc::Dict& p) {
    auto idx = p.Integer(1);
    const std::string* typeName = p.String(2);
    auto id = RequestId(session, p);
    if (!id) return;
    const rules::ItemInfo* item = idx ? m_Data->Catalog.FindIdx(*idx) : nullptr;
    if (!item || !typeName || rules::ItemTypeName(item->type) != *typeName || !item->OnSale()) {
        m_Log.Write("request.refused",
                    {{"session", static_cast<std::int64_t>(session)}, {"why", "BUY: no such item on sale"}});
        return;
    }
    rules::ItemInfo bought = *item;
    std::optional<std::string> requestId = *id;
    RunMoney(session, "BUY", [=, log = &m_Log](AccountStore& store) {
        Purse purse(store);
        BuyResult result = BuyResult::UnknownAccount;
        auto apply = [&]() -> std::string {
            result = purse.BuyItem(account, bought.name, rules::ItemTypeName(bought.type), bought.gold,
                                   bought.chalk);
            return result == BuyResult::Bought ? "bought" : "refused";
        };
        bool replayed = false;
        if (requestId)
            purse.Once(account, *requestId, apply, &replayed);
        else
            apply();
        if (!replayed && result != BuyResult::Bought)
            log->Write("buy.refused",
                       {{"account", account},
                        {"item", std::string_view(bought.name)},
                        {"why", result == BuyResult::AlreadyOwned ? "owned already" : "not enough"}});
        // No event answers BUY: the inventory and the purse tell the client what happened.
        Answer a;
        auto b = purse.Get(account).value_or(Balance{});
        a.purseChanged = result == BuyResult::Bought;
        a.gold = b.Gold;
        a.chalk = b.Chalk;
        a.chalkFree = b.ChalkFree;
        a.events.push_back({ToByte(MyEventCode::INVENTORY), InventoryJson(store, account)});
        a.events.push_back({ToByte(MyEventCode::CHALK_CHIP), ChalkChipJson(b)});
        return a;
    });
}

void Shop::Equip(std::uint64_t session, std::int64_t account, const svc::Dict& p) {
    const std::string* typeName = p.String(1);
    const std::string* name = p.String(2);
    if (!typeName || !name || !rules::ParseItemType(*typeName)) return;
    std::string type = *typeName, item = *name;
    RunMoney(session, "EQUIP", [=, log = &m_Log](AccountStore& store) {
        StoreTransaction tx(store);
        if (store
                .Query("SELECT 1 FROM items_owned WHERE account_idx = ? AND item_type = ? AND item_name = ?",
                       {account, type, item})
                .empty()) {
            log->Write("equip.refused",
                       {{"account", account}, {"item", std::string_view(item)}, {"why", "not owned"}});
        } else {
            store.Execute("UPDATE items_owned SET equipped = CASE WHEN item_name = ? THEN 1 ELSE 0 END "
                          "WHERE account_idx = ? AND item_type = ?",
                          {item, account, type});
            tx.Commit();
        }
        Answer a;
        a.events.push_back({ToByte(MyEventCode::INVENTORY), InventoryJson(store, account)});
        return a;
    });
}

void Shop::VideoOffers(std::uint64_t session, std::int64_t account) {
    auto data = m_Data;
    std::int64_t now = m_Now();
    RunMoney(session, "EVENT_VIDEO_AD", [=](AccountStore& store) {
        J_Event_Video_AD list;
        for (const auto& o : data->Offers) {
            auto rows =
                store.Query("SELECT claimed_at FROM reward_claims WHERE account_idx = ? AND reward_type = ?",
                            {account, o.Type});
            std::int64_t left =
                rows.empty() ? 0 : std::max<std::int64_t>(0, rows[0].Int(0) + o.CooldownSeconds - now);
            list.m_Info.push_back(
                {o.Type, static_cast<int>(o.Chalk), static_cast<int>(o.Gold), static_cast<float>(left)});
        }
        Answer a;
        a.events.push_back({ToByte(MyEventCode::EVENT_VIDEO_AD), list.ToJSON()});
        return a;
    });
}

void Shop::VideoReward(std::uint64_t session, std::int64_t account, const svc::Dict& p) {
    const std::string* typeName = p.String(1);
    auto id = RequestId(session, p);
    if (!id) return;
    const VideoOffer* offer = nullptr;
    for (const auto& o : m_Data->Offers)
        if (typeName && o.Type == *typeName) offer = &o;
    if (!offer) {
        m_Log.Write("request.refused", {{"session", static_cast<std::int64_t>(session)},
                                        {"why", "EVENT_VIDEO_AD_REWARD: no such offer"}});
        return;
    }
    VideoOffer o = *offer;
    std::int64_t now = m_Now();
    std::optional<std::string> requestId = *id;
    RunMoney(session, "EVENT_VIDEO_AD_REWARD", [=](AccountStore& store) {
        Purse purse(store);
        bool changed = false;
        auto apply = [&]() -> std::string {
            J_Event_Video_Ad_Reward r;
            r.Type = o.Type;
            auto rows =
                store.Query("SELECT claimed_at FROM reward_claims WHERE account_idx = ? AND reward_type = ?",
                            {account, o.Type});
            std::int64_t left = rows.empty() ? 0 : rows[0].Int(0) + o.CooldownSeconds - now;
            std::optional<Balance> after;
            if (left <= 0) {
                after = purse.ChangeInTransaction(account, {o.Gold, o.Chalk, o.Chalk}, "video reward",
                                                  "reward:" + o.Type);
            }
            if (after) {
                store.Execute(
                    "INSERT INTO reward_claims (account_idx, reward_type, claimed_at) VALUES (?,?,?) "
                    "ON CONFLICT (account_idx, reward_type) DO UPDATE SET claimed_at = excluded.claimed_at",
                    {account, o.Type, now});
                changed = true;
                r.EarnedChalk = o.Chalk;
                r.EarnedGold = o.Gold;
                r.RemainingTime = static_cast<float>(o.CooldownSeconds);
            } else {
                after = purse.Get(account).value_or(Balance{});
                r.EarnedChalk = -1; // refused: the offer is resting
                r.EarnedGold = 0;
                r.RemainingTime = static_cast<float>(std::max<std::int64_t>(left, 0));
            }
            r.Chalk = after->Chalk;
            r.ChalkFree = after->ChalkFree;
            r.Gold = after->Gold;
            return r.ToJSON();
        };
        std::string json = requestId ? purse.Once(account, *requestId, apply) : [&] {
            StoreTransaction tx(store);
            auto r = apply();
            tx.Commit();
            return r;
        }();
        Answer a;
        a.events.push_back({ToByte(MyEventCode::EVENT_VIDEO_AD_REWARD), json});
        if (changed) {
            auto b = purse.Get(account).value_or(Balance{});
            a.purseChanged = true;
            a.gold = b.Gold;
            a.chalk = b.Chalk;
            a.chalkFree = b.ChalkFree;
            a.events.push_back({ToByte(MyEventCode::CHALK_CHIP), ChalkChipJson(b)});
        }
        return a;
    });
}

} // namespace srv
