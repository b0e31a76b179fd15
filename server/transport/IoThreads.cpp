#include <utility>

#include "server/transport/IoThreads.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace srv {

namespace asio = boost::asio;

struct IoThreads::Guards {
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep;
};

IoThreads::IoThreads(std::size_t count) : m_Guards(std::make_unique<Guards>()) {
    if (count == 0) count = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // One thread per context: the context may skip its internal locking.
        m_Contexts.push_back(std::make_unique<asio::io_context>(1));
        m_Guards->keep.push_back(asio::make_work_guard(*m_Contexts.back()));
    }
    for (auto& c : m_Contexts)
        m_Threads.emplace_back([ctx = c.get()] { ctx->run(); });
}

IoThreads::~IoThreads() {
    Stop();
    // Destroying a context destroys the handlers still queued on it, and with them the
    // connections they hold; the other contexts are still alive while that happens.
    for (auto& c : m_Contexts)
        c.reset();
}

asio::io_context& IoThreads::Next() {
    asio::io_context& c = *m_Contexts[m_Next];
    m_Next = (m_Next + 1) % m_Contexts.size();
    return c;
}

void IoThreads::Stop() {
    m_Guards->keep.clear();
    for (auto& c : m_Contexts)
        if (c) c->stop();
    for (auto& t : m_Threads)
        if (t.joinable()) t.join();
}

} // namespace srv
