// The purse on both backends: ranking-match fees and prizes with a ledger that balances,
// settlements that happen once, purchases refused without the money, money requests that
// are applied once, and the audit finding a balance changed behind the ledger's back.

#include "tests/server/TestSupport.h"

#include "server/store/AccountStore.h"
#include "server/store/Purse.h"

using namespace srv;

namespace {

class PurseTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        SKIP_UNLESS_BACKEND(GetParam());
        m_Db = std::make_unique<testsupport::TestDatabase>(GetParam());
        m_Store = OpenAccountStore(m_Db->Setting(), m_Db->Dir());
    }
    std::int64_t NewAccount(const std::string& id, std::int64_t gold, std::int64_t chalk, std::int64_t free) {
        Account a;
        a.UserId = id;
        a.Gold = gold;
        a.Chalk = chalk;
        a.ChalkFree = free;
        EXPECT_TRUE(m_Store->Create(a, "opening balance"));
        return a.Idx;
    }
    std::unique_ptr<testsupport::TestDatabase> m_Db;
    std::unique_ptr<AccountStore> m_Store;
};

TEST_P(PurseTest, EntryFeesAndPrizeBalanceTheLedgerAndSettleOnce) {
    Purse purse(*m_Store);
    auto a = NewAccount("a", 1000, 30, 20); // 10 paid chalk, 20 free
    auto b = NewAccount("b", 500, 5, 0);
    MatchStake stake{"m-1", 3, a, b, 100, 5, 180, 12};
    auto taken = purse.TakeEntryFees(stake);
    ASSERT_EQ(taken.Result, FeeResult::Taken);
    EXPECT_EQ(taken.A, (Balance{900, 25, 15})) << "free chalk is spent first";
    EXPECT_EQ(taken.B, (Balance{400, 0, 0}));
    EXPECT_EQ(purse.TakeEntryFees(stake).Result, FeeResult::AlreadyTaken);
    EXPECT_EQ(purse.Get(a)->Gold, 900) << "a repeated start takes nothing";

    EXPECT_TRUE(purse.PayPrize("m-1", b));
    EXPECT_FALSE(purse.PayPrize("m-1", b)) << "paid once";
    EXPECT_FALSE(purse.RefundEntryFees("m-1", "late")) << "no refund after the prize";
    EXPECT_EQ(purse.Get(b)->Gold, 580);
    EXPECT_EQ(m_Store->Query("SELECT winning_points FROM accounts WHERE idx = ?", {b})[0].Int(0), 12);

    auto ledger =
        m_Store->Query("SELECT reason, ref, gold_before, gold_after FROM ledger WHERE account_idx = ? "
                       "ORDER BY id",
                       {b});
    ASSERT_EQ(ledger.size(), 3u);
    EXPECT_EQ(ledger[1].Text(0), "entry fee");
    EXPECT_EQ(ledger[1].Text(1), "match:m-1");
    EXPECT_EQ(ledger[2].Text(0), "prize");
    EXPECT_EQ(ledger[2].Int(2), 400);
    EXPECT_EQ(ledger[2].Int(3), 580);
    EXPECT_TRUE(purse.LedgerCheck().empty());
}

TEST_P(PurseTest, RefundsGiveFreeChalkBackAsFreeAndRestartRefundsOpenMatches) {
    Purse purse(*m_Store);
    auto a = NewAccount("a", 1000, 30, 20);
    auto b = NewAccount("b", 500, 50, 0);
    auto c = NewAccount("c", 500, 50, 0);
    ASSERT_EQ(purse.TakeEntryFees({"m-1", 3, a, b, 100, 25, 180, 0}).Result, FeeResult::Taken);
    ASSERT_EQ(purse.TakeEntryFees({"m-2", 3, b, c, 100, 5, 180, 0}).Result, FeeResult::Taken);
    EXPECT_FALSE(purse.PayPrize("m-2", a)) << "the winner must be a player of the match";
    EXPECT_TRUE(purse.RefundEntryFees("m-1", "no winner"));
    EXPECT_FALSE(purse.RefundEntryFees("m-1", "no winner"));
    EXPECT_EQ(*purse.Get(a), (Balance{1000, 30, 20}));
    EXPECT_EQ(purse.RefundOpenMatches("server restart"), std::vector<std::string>{"m-2"});
    EXPECT_EQ(*purse.Get(b), (Balance{500, 50, 0}));
    EXPECT_FALSE(purse.PayPrize("m-2", b));
    EXPECT_TRUE(purse.LedgerCheck().empty());
}

TEST_P(PurseTest, ShortPlayersAndPurchasesWithoutTheMoneyChangeNothing) {
    Purse purse(*m_Store);
    auto a = NewAccount("a", 1000, 3, 0);
    auto b = NewAccount("b", 50, 30, 0);
    auto fee = purse.TakeEntryFees({"m-1", 3, a, b, 100, 5, 180, 0});
    EXPECT_EQ(fee.Result, FeeResult::ShortOfChalk);
    EXPECT_EQ(fee.Short, a);
    fee = purse.TakeEntryFees({"m-2", 3, b, a, 100, 0, 180, 0});
    EXPECT_EQ(fee.Result, FeeResult::ShortOfChips);
    EXPECT_EQ(fee.Short, b);
    EXPECT_FALSE(purse.FindStake("m-1"));
    EXPECT_EQ(*purse.Get(a), (Balance{1000, 3, 0}));

    EXPECT_EQ(purse.BuyItem(b, "CUE_02", "CUE", 500, 0), BuyResult::NotEnough);
    EXPECT_EQ(purse.BuyItem(b, "CUE_02", "CUE", 0, 31), BuyResult::NotEnough);
    Balance after;
    EXPECT_EQ(purse.BuyItem(b, "CUE_02", "CUE", 50, 30, &after), BuyResult::Bought);
    EXPECT_EQ(after, (Balance{0, 0, 0}));
    EXPECT_EQ(purse.BuyItem(b, "CUE_02", "CUE", 0, 0), BuyResult::AlreadyOwned);
    EXPECT_FALSE(purse.Change(a, {0, -4, 0}, "test", "")) << "never below zero";
    EXPECT_FALSE(purse.Change(a, {0, 0, 4}, "test", "")) << "free chalk is part of all chalk";
    EXPECT_EQ(m_Store->Query("SELECT COUNT(*) FROM ledger")[0].Int(0), 3) << "two openings and one purchase";
    EXPECT_TRUE(purse.LedgerCheck().empty());
}

TEST_P(PurseTest, AMoneyRequestSentTwiceIsAppliedOnce) {
    Purse purse(*m_Store);
    auto a = NewAccount("a", 0, 100, 0);
    int applied = 0;
    auto exchange = [&] {
        ++applied;
        auto after = purse.ChangeInTransaction(a, {500, -10, 0}, "chips for chalk", "request:r1");
        return after ? std::to_string(after->Gold) : std::string("refused");
    };
    bool replayed = true;
    EXPECT_EQ(purse.Once(a, "r1", exchange, &replayed), "500");
    EXPECT_FALSE(replayed);
    EXPECT_EQ(purse.Once(a, "r1", exchange, &replayed), "500");
    EXPECT_TRUE(replayed);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(*purse.Get(a), (Balance{500, 90, 0}));
    EXPECT_EQ(purse.Once(a, "r2", exchange), "1000") << "a new id is a new request";
    // A request whose work throws leaves neither its money nor its id behind.
    EXPECT_THROW(purse.Once(a, "r3",
                            [&]() -> std::string {
                                purse.ChangeInTransaction(a, {1, 0, 0}, "x", "");
                                throw StoreError("fault");
                            }),
                 StoreError);
    EXPECT_EQ(purse.Get(a)->Gold, 1000);
    EXPECT_EQ(purse.Once(a, "r3", exchange), "1500");
}

TEST_P(PurseTest, LedgerCheckReportsWhatDoesNotAddUp) {
    Purse purse(*m_Store);
    auto a = NewAccount("a", 100, 0, 0);
    auto b = NewAccount("b", 100, 0, 0);
    ASSERT_EQ(purse.TakeEntryFees({"m-1", 3, a, b, 10, 0, 18, 0}).Result, FeeResult::Taken);
    ASSERT_TRUE(purse.PayPrize("m-1", a));
    ASSERT_TRUE(purse.LedgerCheck().empty());
    m_Store->Execute("UPDATE accounts SET gold = gold + 5 WHERE idx = ?", {b});
    m_Store->Execute(
        "INSERT INTO items_owned (account_idx, item_name, item_type, acquired_at) VALUES (?,?,?,?)",
        {a, std::string("CUE_09"), std::string("CUE"), std::string("x")});
    m_Store->Execute("DELETE FROM ledger WHERE reason = 'prize'");
    auto problems = purse.LedgerCheck();
    std::string all;
    for (const auto& p : problems)
        all += p + "\n";
    EXPECT_NE(all.find("account " + std::to_string(b) + ": balance gold 95"), std::string::npos) << all;
    EXPECT_NE(all.find("owns CUE_09 without its ledger row"), std::string::npos) << all;
    EXPECT_NE(all.find("match m-1: account " + std::to_string(a) + " has 0 prize rows"), std::string::npos)
        << all;
}

INSTANTIATE_TEST_SUITE_P(Backends, PurseTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

} // namespace
