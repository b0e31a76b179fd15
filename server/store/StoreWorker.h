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
    std::string_view Backend() const { return m_Backend; }
    const std::string& Location() const { return m_Location; }

private:
    void Run();
    std::unique_ptr<AccountStore> m_Store;
    std::string m_Backend;
    std::string m_Location;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    struct Job {
        std::function<void(AccountStore&)> run;
        std::function<void(std::string_view)> fail;
    };
    std::deque<Job> m_Jobs;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace srv
