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
            [&, x](std::string_view) { note("fail " + std::to_string(x)); });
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
