#pragma once
// The storage worker: one thread that owns the account store and runs jobs in order, so
// the network thread never waits for a disk or a database. A job's result goes back to
// the network thread through the `post` function the job captures.

#include "server/store/AccountStore.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace srv {

class StoreWorker {
public:
    explicit StoreWorker(std::unique_ptr<AccountStore> store);
    ~StoreWorker(); // finishes the queued jobs, then stops
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    void Post(std::function<void(AccountStore&)> job);
    std::string_view Backend() const { return m_Backend; }

private:
    void Run();
    std::unique_ptr<AccountStore> m_Store;
    std::string m_Backend;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void(AccountStore&)>> m_Jobs;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace srv
