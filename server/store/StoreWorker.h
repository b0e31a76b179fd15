#pragma once
// The storage worker: one thread that owns the account store and runs jobs in order, so
// the network thread never waits for a disk or a database. A job's result goes back to
// the network thread through the `post` function the job captures. A job that throws fails
// only its own request: the worker hands the fault to the job's `fail` and goes on.

#include "server/store/AccountStore.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace srv {

class StoreWorker {
public:
    explicit StoreWorker(std::unique_ptr<AccountStore> store);
    ~StoreWorker(); // finishes the queued jobs, then stops
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // `fail` runs on the storage thread, with the fault's text, when `job` throws; it answers
    // the job's caller in place of the job.
    void Post(std::function<void(AccountStore&)> job, std::function<void(std::string_view what)> fail);
    // A write that shares one transaction, and so one commit (one flush to disk), with the
    // grouped writes queued next to it: at a thousand match turns a second a commit each
    // would keep the worker waiting on the disk. `write` runs in a savepoint of that
    // transaction (it may open transactions of its own: they nest), so it is all-or-nothing:
    // a write that throws is undone to its savepoint and only its `fail` runs, with the fault,
    // while the others commit. It may run twice, since a group whose commit fails is rolled
    // back and each of its writes run again alone; anything it hands to `done` it must set
    // afresh on each run. `done` runs on the storage thread once the write is committed (it
    // posts the answer). Queue order holds: a group is the grouped writes at the front of the
    // queue, the answers go out in their order, and the job after it runs after every answer.
    void PostGrouped(std::function<void(AccountStore&)> write, std::function<void()> done,
                     std::function<void(std::string_view what)> fail);
    std::string_view Backend() const { return m_Backend; }
    const std::string& Location() const { return m_Location; }

private:
    struct Job {
        std::function<void(AccountStore&)> run;
        std::function<void(std::string_view)> fail;
        std::function<void()> done; // set for a grouped write
    };
    void Run();
    // Runs the job in its own transaction(s); whether it succeeded (`fail` ran when not).
    bool RunAlone(Job& job);
    void RunGroup(std::vector<Job>& group);
    std::unique_ptr<AccountStore> m_Store;
    std::string m_Backend;
    std::string m_Location;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Jobs;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace srv
