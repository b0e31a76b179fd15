// Both account-store backends against the same cases: migrations, accounts with their
// opening ledger row, duplicates, and values that would be SQL if anything built SQL.

#include "tests/server/TestSupport.h"

#include "server/store/AccountStore.h"
#include "server/store/Migrations.h"

using namespace srv;

namespace {

class AccountStoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
};

TEST_P(AccountStoreTest, MigratesOnceAndKeepsAccountsWithTheirLedger) {
    testsupport::TestDatabase db(GetParam());
    const int latest = static_cast<int>(
        MigrationSteps(GetParam() == "sqlite" ? SqlDialect::SQLite : SqlDialect::PostgreSQL).size());
    {
        auto store = OpenAccountStore(db.Setting(), db.Dir());
        EXPECT_EQ(store->Backend(), GetParam());
        EXPECT_EQ(store->SchemaVersion(), latest);
        EXPECT_FALSE(store->Find("dev-1"));

        Account a;
        a.UserId = "dev-1";
        a.TokenHash = "ab12";
        a.Nickname = "Robert'); DROP TABLE accounts;--";
        a.Gold = 1000;
        a.Chalk = 10;
        a.ChalkFree = 10;
        ASSERT_TRUE(store->Create(a, "opening balance"));
        EXPECT_GT(a.Idx, 0);
        Account copy = a;
        copy.Gold = 5;
        EXPECT_FALSE(store->Create(copy, "opening balance")) << "a user id exists once";
        EXPECT_EQ(store->CountAccounts(), 1);

        auto ledger = store->Ledger(a.Idx);
        ASSERT_EQ(ledger.size(), 1u) << "the duplicate left no ledger row";
        EXPECT_EQ(ledger[0].GoldDelta, 1000);
        EXPECT_EQ(ledger[0].ChalkFreeDelta, 10);
        EXPECT_EQ(ledger[0].Reason, "opening balance");
    }
    // Opened again: nothing to migrate, everything still there.
    auto store = OpenAccountStore(db.Setting(), db.Dir());
    EXPECT_EQ(store->SchemaVersion(), latest);
    auto found = store->Find("dev-1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Nickname, "Robert'); DROP TABLE accounts;--");
    EXPECT_EQ(found->TokenHash, "ab12");
    EXPECT_EQ(found->Gold, 1000);
    EXPECT_EQ(found->CreatedAt.size(), 19u);
    EXPECT_FALSE(store->Find("dev-1' OR '1'='1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, AccountStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

TEST(OpenAccountStore, ExplainsSettingsItCannotUse) {
    try {
        OpenAccountStore("mysql://admin:pw-in-url@somewhere", "/tmp");
        FAIL() << "an unknown database kind must be refused";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown database setting \"mysql:"), std::string::npos)
            << e.what();
        EXPECT_EQ(std::string(e.what()).find("pw-in-url"), std::string::npos) << e.what();
    }
    EXPECT_THROW(OpenAccountStore("postgresql://nobody@127.0.0.1:1/none?connect_timeout=2", "/tmp"),
                 StoreError);
    EXPECT_THROW(OpenAccountStore("sqlite:/proc/no/such/dir/a.sqlite3", "/tmp"), StoreError);
}

} // namespace
