#pragma once
// The threads that carry socket I/O. Each has its own io_context; a connection lives on one
// of them for its whole life, while the service stays on the server's network thread. The
// contexts must outlive every connection (the service holds connection handles until it is
// destroyed), so the server destroys this last.

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace srv {

class IoThreads {
public:
    explicit IoThreads(std::size_t count);
    ~IoThreads(); // stops and joins
    IoThreads(const IoThreads&) = delete;
    IoThreads& operator=(const IoThreads&) = delete;

    std::size_t Count() const { return m_Contexts.size(); }
    // Round robin over the threads' contexts: where the next connection goes.
    boost::asio::io_context& Next();
    // Ends the loops and joins the threads; pending work stays queued until destruction.
    void Stop();

private:
    struct Guards;
    std::vector<std::unique_ptr<boost::asio::io_context>> m_Contexts;
    std::unique_ptr<Guards> m_Guards;
    std::vector<std::thread> m_Threads;
    std::size_t m_Next = 0;
};

} // namespace srv
