#include "server/store/StoreWorker.h"

#include <cstdio>
#include <exception>

namespace srv {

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
        job.run(*m_Store);
        if (job.done) Answer(job.done, "done");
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
    bool committed = false;
    try {
        StoreTransaction tx(*m_Store);
        for (Job& job : group)
            job.run(*m_Store);
        tx.Commit();
        committed = true;
    } catch (...) {
        // Rolled back whole; each write on its own, so that only the faulty one fails.
    }
    if (!committed) {
        for (Job& job : group)
            RunAlone(job);
        return;
    }
    for (Job& job : group)
        Answer(job.done, "done");
}

} // namespace srv
