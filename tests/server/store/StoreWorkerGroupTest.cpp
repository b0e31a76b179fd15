// The storage worker's grouped writes, on both backends: the writes queued together share a
// transaction, each answer comes only once its write is committed (another connection sees
// it), a write that fails fails alone, and a plain job queued after the group runs after every
// answer of it.

#include "tests/server/TestSupport.h"

#include "server/store/AccountStore.h"
#include "server/store/StoreWorker.h"

#include <future>

using namespace srv;

namespace {

class StoreWorkerGroupTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
};

} // namespace

TEST_P(StoreWorkerGroupTest, AnswersFollowTheCommitAndAFaultyWriteFailsAlone) {
    testsupport::TestDatabase db(GetParam());
    std::unique_ptr<AccountStore> other = OpenAccountStore(db.Setting(), db.Dir());
    StoreWorker worker(OpenAccountStore(db.Setting(), db.Dir()));

    std::mutex mutex;
    std::vector<std::string> events; // in the order the worker ran them
    auto note = [&](std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    };
    // Holds the worker so that the writes below queue up behind it.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    worker.Post(
        [&, open](AccountStore& store) {
            store.Execute("CREATE TABLE grouped_probe (x INTEGER PRIMARY KEY)");
            open.wait();
        },
        [&](std::string_view what) { note(std::string("create failed: ") + std::string(what)); });
    auto write = [&](std::int64_t x) {
        worker.PostGrouped(
            [x](AccountStore& store) { store.Execute("INSERT INTO grouped_probe (x) VALUES (?)", {x}); },
            [&, x] {
                // Committed: a second connection already reads the row.
                auto rows = other->Query("SELECT COUNT(*) FROM grouped_probe WHERE x = ?", {x});
                note("done " + std::to_string(x) + " seen " + std::to_string(rows.at(0).Int(0)));
            },
            [&, x](std::string_view what) {
                // The database's own words, naming the table (also when the statement went in
                // one pipeline with its savepoint).
                note("fail " + std::to_string(x) +
                     (what.find("grouped_probe") != std::string_view::npos ? "" : " without the cause"));
            });
    };
    auto plain = [&](std::string name) {
        worker.Post([&, name](AccountStore&) { note(name); },
                    [&, name](std::string_view) { note(name + " failed"); });
    };
    // A group that commits whole, a plain job that ends it, and a group with a duplicate key.
    write(3);
    write(4);
    plain("between");
    write(1);
    write(1);
    write(2);
    std::promise<void> finished;
    worker.Post(
        [&](AccountStore&) {
            note("after");
            finished.set_value();
        },
        [&](std::string_view what) { note(std::string("after failed: ") + std::string(what)); });
    gate.set_value();
    ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    std::lock_guard lock(mutex);
    // The duplicate fails on its own; the two good writes are committed and answered in order.
    const std::vector<std::string> expected{"done 3 seen 1", "done 4 seen 1", "between", "done 1 seen 1",
                                            "fail 1",        "done 2 seen 1", "after"};
    EXPECT_EQ(events, expected);
    auto rows = other->Query("SELECT COUNT(*) FROM grouped_probe");
    EXPECT_EQ(rows.at(0).Int(0), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreWorkerGroupTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

// A grouped write is all-or-nothing inside the group: the middle one ends a match (its own
// transaction, nested) and then fails, so its savepoint is undone — the match stays open and
// its after-commit step never runs — while the writes before and after it commit together.
TEST_P(StoreWorkerGroupTest, AFailedWriteIsUndoneToItsSavepointAndTheRestOfTheGroupCommits) {
    testsupport::TestDatabase db(GetParam());
    std::unique_ptr<AccountStore> other = OpenAccountStore(db.Setting(), db.Dir());
    other->Execute("CREATE TABLE grouped_probe (x INTEGER PRIMARY KEY)");
    Account a, b;
    a.UserId = "dev-savepoint-a";
    b.UserId = "dev-savepoint-b";
    ASSERT_TRUE(other->Create(a, "test"));
    ASSERT_TRUE(other->Create(b, "test"));
    MatchRow match;
    match.MatchId = "m-savepoint";
    match.Player0 = a.Idx;
    match.Player1 = b.Idx;
    other->OpenMatch(match);
    StoreWorker worker(OpenAccountStore(db.Setting(), db.Dir()));

    std::mutex mutex;
    std::vector<std::string> events;
    auto note = [&](std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    };
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    worker.Post([open](AccountStore&) { open.wait(); }, [](std::string_view) {});
    auto grouped = [&](std::string name, std::function<void(AccountStore&)> write) {
        worker.PostGrouped(
            std::move(write), [&, name] { note("done " + name); },
            [&, name](std::string_view) { note("fail " + name); });
    };
    grouped("first", [](AccountStore& s) { s.Execute("INSERT INTO grouped_probe (x) VALUES (1)"); });
    grouped("faulty", [&](AccountStore& s) {
        s.Execute("INSERT INTO grouped_probe (x) VALUES (2)");
        EXPECT_TRUE(s.CloseMatch("m-savepoint", a.Idx, "test", 100,
                                 {{a.Idx, 5, 3, 2, true}, {b.Idx, 1, 3, 1, false}}));
        s.AfterCommit([&] { note("after-commit of the faulty write"); });
        s.Execute("INSERT INTO grouped_probe (x) VALUES (1)"); // the key is taken: throws
    });
    grouped("last", [&](AccountStore& s) {
        s.Execute("INSERT INTO grouped_probe (x) VALUES (3)");
        // Runs once the group is durable: the other connection sees the row by then.
        s.AfterCommit([&] {
            auto n = other->Query("SELECT COUNT(*) FROM grouped_probe WHERE x = 3").at(0).Int(0);
            note("after-commit of the last write, seen " + std::to_string(n));
        });
    });
    std::promise<void> finished;
    worker.Post([&](AccountStore&) { finished.set_value(); }, [](std::string_view) {});
    gate.set_value();
    ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    std::lock_guard lock(mutex);
    const std::vector<std::string> expected{"after-commit of the last write, seen 1", "done first",
                                            "fail faulty", "done last"};
    EXPECT_EQ(events, expected);
    std::vector<std::string> rows;
    for (const auto& r : other->Query("SELECT x FROM grouped_probe ORDER BY x"))
        rows.push_back(r.Text(0));
    EXPECT_EQ(rows, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(other->OpenMatches(), std::vector<std::string>{"m-savepoint"});
    EXPECT_EQ(other->Query("SELECT COUNT(*) FROM match_stats").at(0).Int(0), 0);
}
