/*
 * Runs queued storage jobs one by one on its own thread. Post appends under the mutex and wakes
 * Run, which takes jobs from the front.
 */
#include "server/store/StoreWorker.h"

#include <cstdio>
#include <exception>

namespace srv {

// Members initialize in declaration order and m_Thread is declared last, so Run finds the store,
// mutex and queue ready.
StoreWorker::StoreWorker(std::unique_ptr<AccountStore> store)
    : m_Store(std::move(store)), m_Backend(m_Store->Backend()), m_Location(m_Store->Location()),
      m_Thread([this] { Run(); }) {}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

void StoreWorker::Post(std::function<void(AccountStore&)> job, std::function<void(std::string_view)> fail) {
    {
        std::lock_guard lock(m_Mutex);
        m_Jobs.push_back({std::move(job), std::move(fail)});
    }
    m_Wake.notify_one();
}

void StoreWorker::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [&] { return m_Stop || !m_Jobs.empty(); });
            // Reached with an empty queue only when stopping, so jobs already queued still run
            // before the thread ends.
            if (m_Jobs.empty()) return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        std::string what;
        try {
            // Runs without the mutex, so Post doesn't wait for a slow job.
            job.run(*m_Store);
            continue;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
            what = "unknown fault";
        }
        try {
            if (job.fail) job.fail(what);
        } catch (...) {
            // Nothing is left to answer with; the worker still serves the next job.
            std::fprintf(stderr, "store: a storage job failed (%s) and so did its error answer\n",
                         what.c_str());
        }
    }
}

} // namespace srv
