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
        m_Jobs.push_back({std::move(job), std::move(fail), {}});
    }
    m_Wake.notify_one();
}

void StoreWorker::PostGrouped(std::function<void(AccountStore&)> write, std::function<void()> done,
                              std::function<void(std::string_view)> fail) {
    {
        std::lock_guard lock(m_Mutex);
        m_Jobs.push_back({std::move(write), std::move(fail), std::move(done)});
    }
    m_Wake.notify_one();
}

namespace {

// More than this in one transaction and the first write's answer waits too long for the last.
constexpr std::size_t kMaxGroup = 256;

template <class F> void Answer(F&& f, std::string_view what) noexcept {
    try {
        f();
    } catch (...) {
        // Nothing is left to answer with; the worker still serves the next job.
        std::fprintf(stderr, "store: the answer to a storage job failed (%.*s)\n",
                     static_cast<int>(what.size()), what.data());
    }
}

} // namespace

void StoreWorker::Run() {
    for (;;) {
        std::vector<Job> group;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [&] { return m_Stop || !m_Jobs.empty(); });
            if (m_Jobs.empty()) return;
            do {
                group.push_back(std::move(m_Jobs.front()));
                m_Jobs.pop_front();
            } while (group.back().done && group.size() < kMaxGroup && !m_Jobs.empty() && m_Jobs.front().done);
        }
        if (group.size() == 1)
            RunAlone(group.front());
        else
            RunGroup(group);
    }
}

bool StoreWorker::RunAlone(Job& job) {
    std::string what;
    try {
        if (job.done) {
            // A grouped write alone is still all-or-nothing: its own transaction.
            StoreTransaction tx(*m_Store);
            job.run(*m_Store);
            tx.Commit();
            Answer(job.done, "done");
        } else {
            job.run(*m_Store);
        }
        return true;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown fault";
    }
    if (job.fail) Answer([&] { job.fail(what); }, what);
    return false;
}

void StoreWorker::RunGroup(std::vector<Job>& group) {
    // Each write in a savepoint of its own: one that throws is undone to its savepoint and
    // fails alone, the others commit together. The answers go out in queue order once the
    // commit is done.
    std::vector<std::string> faults(group.size());
    std::vector<bool> failed(group.size(), false);
    bool committed = false;
    try {
        StoreTransaction tx(*m_Store);
        for (std::size_t i = 0; i < group.size(); ++i) {
            try {
                StoreTransaction savepoint(*m_Store);
                group[i].run(*m_Store);
                savepoint.Commit();
            } catch (const std::exception& e) {
                failed[i] = true;
                faults[i] = e.what();
            } catch (...) {
                failed[i] = true;
                faults[i] = "unknown fault";
            }
        }
        tx.Commit();
        committed = true;
    } catch (...) {
        // The transaction itself failed (its commit, or the database ended it): nothing of it
        // is kept, and each write runs again on its own, so that only a faulty one fails.
    }
    if (!committed) {
        for (Job& job : group)
            RunAlone(job);
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (!failed[i])
            Answer(group[i].done, "done");
        else if (group[i].fail)
            Answer([&] { group[i].fail(faults[i]); }, faults[i]);
    }
}

} // namespace srv
