// The shop, the exchange, the entry check and the video rewards over real sockets, on both
// backends: a new account's default items, purchases refused without the money or twice,
// a money request sent twice applied once, equipping only what is owned, the free chalk that
// cannot buy chips, the reward cool-down; the ledger adds up after all of it.

#include "tests/server/shop/Customer.h"

#include "server/store/Purse.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_ChalkChip.h"
#include "game/online/records/J_Event_Video_AD.h"
#include "game/online/records/J_Event_Video_Ad_Reward.h"
#include "game/online/records/J_Inventory.h"
#include "game/online/records/J_Itemlist.h"
#include "game/online/records/J_LoginInfo.h"

using namespace svc;
using shoptest::Customer;
using testsupport::TestServer;

namespace {

class ShopTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
    // A second connection to the server's database, for what no request can do.
    std::unique_ptr<srv::AccountStore> Store(TestServer& server) {
        return srv::OpenAccountStore(server.Database().Setting(), server.Database().Dir());
    }
    static std::int64_t Idx(srv::AccountStore& store, const std::string& userId) {
        return store.Find(userId)->Idx;
    }
};

TEST_P(ShopTest, DefaultItemsPurchasesAndEquipping) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) { c.startGold = 5000; });
    ASSERT_TRUE(server.Started());
    Customer p("dev-shop");
    p.SignIn(server);

    auto inv = p.Inventory();
    ASSERT_EQ(inv.m_Info.size(), 3u);
    EXPECT_EQ(inv.GetUsed("CUE").Name, "CUE_BASIC");
    EXPECT_EQ(inv.GetUsed("CHALK").Name, "CHALK_BASIC");
    EXPECT_EQ(inv.GetUsed("BALL").Name, "BALL_BASIC");

    auto list = J_Itemlist::FromJSON(
        p.Ask(MyEventCode::ITEM_LIST, {{1, Value(std::string("CUE"))}}, MyEventCode::ITEM_LIST));
    ASSERT_TRUE(list);
    ASSERT_GE(list->m_Info.size(), 3u);
    EXPECT_EQ(list->m_Info[0].Name, "CUE_OAK") << "the default cue is not on sale";
    EXPECT_EQ(list->m_Info[0].Gold, 3000);
    std::int64_t oak = list->m_Info[0].Idx, maple = list->m_Info[1].Idx;

    // Too dear: refused, nothing moves.
    auto purse = J_ChalkChip::FromJSON(p.Ask(
        MyEventCode::BUY, {{1, Value(maple)}, {2, Value(std::string("CUE"))}}, MyEventCode::CHALK_CHIP));
    EXPECT_EQ(purse->Gold, 5000);
    EXPECT_FALSE(J_Inventory::FromJSON(p.Last(MyEventCode::INVENTORY))->HasItem("CUE_MAPLE"));

    // Bought with a request id; the same request again is not applied again.
    for (int i = 0; i < 2; ++i) {
        purse = J_ChalkChip::FromJSON(
            p.Ask(MyEventCode::BUY,
                  {{1, Value(oak)}, {2, Value(std::string("CUE"))}, {10, Value(std::string("buy-1"))}},
                  MyEventCode::CHALK_CHIP));
        EXPECT_EQ(purse->Gold, 2000) << "attempt " << i;
    }
    // Owned already: a new request id changes nothing either.
    purse = J_ChalkChip::FromJSON(
        p.Ask(MyEventCode::BUY,
              {{1, Value(oak)}, {2, Value(std::string("CUE"))}, {10, Value(std::string("buy-2"))}},
              MyEventCode::CHALK_CHIP));
    EXPECT_EQ(purse->Gold, 2000);

    inv = p.Inventory();
    EXPECT_TRUE(inv.HasItem("CUE_OAK"));
    EXPECT_EQ(inv.GetUsed("CUE").Name, "CUE_BASIC") << "bought is not equipped";
    inv = *J_Inventory::FromJSON(p.Ask(MyEventCode::EQUIP,
                                       {{1, Value(std::string("CUE"))}, {2, Value(std::string("CUE_OAK"))}},
                                       MyEventCode::INVENTORY));
    EXPECT_EQ(inv.GetUsed("CUE").Name, "CUE_OAK");
    EXPECT_FALSE(inv.Get("CUE_BASIC").Use);
    inv = *J_Inventory::FromJSON(
        p.Ask(MyEventCode::EQUIP, {{1, Value(std::string("CUE"))}, {2, Value(std::string("CUE_MASTER"))}},
              MyEventCode::INVENTORY));
    EXPECT_EQ(inv.GetUsed("CUE").Name, "CUE_OAK") << "only owned items are equipped";

    auto store = Store(server);
    EXPECT_EQ(store->Query("SELECT COUNT(*) FROM ledger WHERE reason = 'purchase'")[0].Int(0), 1);
    EXPECT_TRUE(srv::Purse(*store).LedgerCheck().empty());
}

TEST_P(ShopTest, ExchangeEntryCheckAndRewardCoolDown) {
    TestServer server(GetParam(), [](srv::ServerConfig& c) {
        c.startGold = 150;
        c.startChalkFree = 50;
    });
    ASSERT_TRUE(server.Started());
    Customer p("dev-charge");
    p.SignIn(server);
    auto store = Store(server);
    std::int64_t me = Idx(*store, "dev-charge");

    // Only free chalk: the exchange refuses, telling the free chalk apart.
    auto c =
        J_ChalkChip::FromJSON(p.Ask(MyEventCode::CHARGE_CHIP, {{1, Value(0)}}, MyEventCode::CHARGE_RESULT));
    EXPECT_EQ(c->EarnedGold, -1);
    EXPECT_EQ(c->Gold, 150);
    // Bought chalk (as a store purchase would add it), then the same exchange sent twice.
    ASSERT_TRUE(srv::Purse(*store).Change(me, {0, 15, 0}, "test purchase", "test"));
    for (int i = 0; i < 2; ++i) {
        c = J_ChalkChip::FromJSON(p.Ask(MyEventCode::CHARGE_CHIP,
                                        {{1, Value(0)}, {10, Value(std::string("x-1"))}},
                                        MyEventCode::CHARGE_RESULT));
        EXPECT_EQ(c->EarnedGold, 1000);
        EXPECT_EQ(c->Gold, 1150);
        EXPECT_EQ(c->Chalk, 55);
        EXPECT_EQ(c->ChalkFree, 50);
    }
    EXPECT_EQ(srv::Purse(*store).Get(me)->Gold, 1150) << "applied once";

    // Entry check: room 2 asks 2 chalk and 2000 chips, room 1 500 chips; 9 is no room.
    EXPECT_EQ(p.Ask(MyEventCode::MATCH_CHECK_CHALK, {{1, Value(2)}}, MyEventCode::MATCH_CHECK_CHALK), "-2");
    EXPECT_EQ(p.Ask(MyEventCode::MATCH_CHECK_CHALK, {{1, Value(1)}}, MyEventCode::MATCH_CHECK_CHALK), "0");
    EXPECT_EQ(p.Ask(MyEventCode::MATCH_CHECK_CHALK, {{1, Value(9)}}, MyEventCode::MATCH_CHECK_CHALK), "-1");

    // A reward, then the cool-down refuses the next; the offers show the time left.
    const int pushes = p.Count(MyEventCode::CHALK_CHIP);
    auto r = J_Event_Video_Ad_Reward::FromJSON(p.Ask(MyEventCode::EVENT_VIDEO_AD_REWARD,
                                                     {{1, Value(std::string("MAIN_BIG"))}},
                                                     MyEventCode::EVENT_VIDEO_AD_REWARD));
    EXPECT_EQ(r->EarnedChalk, 3);
    EXPECT_EQ(r->ChalkFree, 53);
    // The purse push follows the answer, so it may still be on its way.
    ASSERT_TRUE(p.Pump([&] { return p.Count(MyEventCode::CHALK_CHIP) > pushes; }))
        << "pushed after the change";
    EXPECT_EQ(J_ChalkChip::FromJSON(p.Last(MyEventCode::CHALK_CHIP))->ChalkFree, 53);
    r = J_Event_Video_Ad_Reward::FromJSON(p.Ask(MyEventCode::EVENT_VIDEO_AD_REWARD,
                                                {{1, Value(std::string("MAIN_BIG"))}},
                                                MyEventCode::EVENT_VIDEO_AD_REWARD));
    EXPECT_LT(r->EarnedChalk, 0);
    EXPECT_GT(r->RemainingTime, 1700);
    EXPECT_EQ(r->ChalkFree, 53);
    auto offers =
        J_Event_Video_AD::FromJSON(p.Ask(MyEventCode::EVENT_VIDEO_AD, {}, MyEventCode::EVENT_VIDEO_AD));
    ASSERT_EQ(offers->m_Info.size(), 2u);
    EXPECT_GT(offers->m_Info[0].RemainingTime, 1700);
    EXPECT_EQ(offers->m_Info[1].RemainingTime, 0) << "each offer rests on its own";
    // Once the cool-down has passed, the offer pays again.
    store->Execute("UPDATE reward_claims SET claimed_at = claimed_at - 1800 WHERE account_idx = ?", {me});
    r = J_Event_Video_Ad_Reward::FromJSON(p.Ask(MyEventCode::EVENT_VIDEO_AD_REWARD,
                                                {{1, Value(std::string("MAIN_BIG"))}},
                                                MyEventCode::EVENT_VIDEO_AD_REWARD));
    EXPECT_EQ(r->EarnedChalk, 3);
    EXPECT_TRUE(srv::Purse(*store).LedgerCheck().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ShopTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

} // namespace
