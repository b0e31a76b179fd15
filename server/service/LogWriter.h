#pragma once
// Where the server's log lines go in production: a file descriptor (standard output), written
// on a thread of its own through a bounded queue. Whoever logs never waits for the reader: when
// the queue is full the oldest queued line is dropped and counted, and the next line written
// after a loss is preceded by {"event":"log.dropped","lines":N}. A reader that has gone away
// (EPIPE) costs the lines, never the process (the program ignores SIGPIPE).

#include "server/service/EventLog.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace spdlog {
class async_logger;
namespace details {
class thread_pool;
}
} // namespace spdlog

namespace srv {

class LogWriter {
public:
    // `queueLines` at least 2. The descriptor stays open and is not closed here.
    LogWriter(int fd, std::size_t queueLines);
    // Writes what is still queued; a reader that takes nothing for `kCloseWait` loses the rest.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues one line (without its newline). Never blocks on the reader. Any thread.
    void Write(const std::string& line);
    // Lines lost so far: overrun in the queue or not written (reader gone, or given up at close).
    std::uint64_t Dropped() const;

    // An EventLog sink that owns a writer on `fd`.
    static EventLog::Sink Sink(int fd, std::size_t queueLines);

    static constexpr std::chrono::milliseconds kCloseWait{1000};

    class FdSink;

private:
    std::shared_ptr<FdSink> m_Sink;
    std::shared_ptr<spdlog::details::thread_pool> m_Pool;
    std::shared_ptr<spdlog::async_logger> m_Logger;
};

} // namespace srv
