#include "server/store/StoreWorker.h"

namespace srv {

StoreWorker::StoreWorker(std::unique_ptr<AccountStore> store)
    : m_Store(std::move(store)), m_Backend(m_Store->Backend()), m_Thread([this] { Run(); }) {}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

void StoreWorker::Post(std::function<void(AccountStore&)> job) {
    {
        std::lock_guard lock(m_Mutex);
        m_Jobs.push_back(std::move(job));
    }
    m_Wake.notify_one();
}

void StoreWorker::Run() {
    for (;;) {
        std::function<void(AccountStore&)> job;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [&] { return m_Stop || !m_Jobs.empty(); });
            if (m_Jobs.empty()) return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        job(*m_Store);
    }
}

} // namespace srv
