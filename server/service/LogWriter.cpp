// The log's own thread: spdlog's bounded queue (overrun the oldest line when full) in front of
// a sink that writes whole lines to a descriptor and says how many were lost in between.
#include "server/service/LogWriter.h"

#include <spdlog/async_logger.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

namespace srv {

// Called on the log thread only (hence no mutex of its own).
class LogWriter::FdSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    explicit FdSink(int fd) : m_Fd(fd) {}

    spdlog::details::thread_pool* pool = nullptr;
    std::atomic<std::uint64_t> lost{0};

    // From the owner's thread: from now on a reader that takes nothing until `giveUpAt` loses
    // the rest of the queue.
    void BeginClose(std::chrono::steady_clock::time_point giveUpAt) {
        m_GiveUpAt.store(giveUpAt.time_since_epoch().count());
        m_Closing.store(true);
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::uint64_t dropped = (pool ? pool->overrun_counter() : 0) + lost.load();
        if (dropped > m_Reported) {
            m_Line =
                EventLog::Format("log.dropped", {{"lines", static_cast<std::int64_t>(dropped - m_Reported)}});
            m_Line.push_back('\n');
            if (WriteAll(m_Line)) m_Reported = dropped;
        }
        m_Line.assign(msg.payload.data(), msg.payload.size());
        m_Line.push_back('\n');
        if (!WriteAll(m_Line)) lost.fetch_add(1);
    }
    void flush_() override {}

private:
    // Writes in pieces no larger than the pipe's atomic size, each once the descriptor takes
    // data, so that a stalled reader never holds this thread past the close deadline.
    bool WriteAll(const std::string& text) {
        const char* p = text.data();
        std::size_t n = text.size();
        while (n > 0) {
            if (m_Abandoned) return false;
            pollfd pfd{m_Fd, POLLOUT, 0};
            int ready = ::poll(&pfd, 1, 100);
            if (ready < 0 && errno != EINTR) return false;
            if (ready <= 0) {
                if (m_Closing.load() &&
                    std::chrono::steady_clock::now().time_since_epoch().count() >= m_GiveUpAt.load())
                    m_Abandoned = true;
                continue;
            }
            ssize_t written = ::write(m_Fd, p, std::min<std::size_t>(n, PIPE_BUF));
            if (written < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return false; // EPIPE (the reader is gone), EBADF, ENOSPC: this line is lost
            }
            p += written;
            n -= static_cast<std::size_t>(written);
        }
        return true;
    }

    int m_Fd;
    std::string m_Line;
    std::uint64_t m_Reported = 0;
    bool m_Abandoned = false;
    std::atomic<bool> m_Closing{false};
    std::atomic<std::chrono::steady_clock::rep> m_GiveUpAt{0};
};

LogWriter::LogWriter(int fd, std::size_t queueLines)
    : m_Sink(std::make_shared<FdSink>(fd)),
      m_Pool(std::make_shared<spdlog::details::thread_pool>(std::max<std::size_t>(queueLines, 2), 1)) {
    m_Sink->pool = m_Pool.get();
    m_Logger = std::make_shared<spdlog::async_logger>("billiards-server", m_Sink, m_Pool,
                                                      spdlog::async_overflow_policy::overrun_oldest);
    m_Logger->set_level(spdlog::level::info);
    // The lines are ours already (JSON, one per line): no prefix, and no complaint on stderr.
    m_Logger->set_error_handler([](const std::string&) {});
}

LogWriter::~LogWriter() {
    m_Sink->BeginClose(std::chrono::steady_clock::now() + kCloseWait);
    m_Logger.reset();
    m_Pool.reset(); // queues the thread's end behind the remaining lines and joins it
}

void LogWriter::Write(const std::string& line) {
    m_Logger->log(spdlog::level::info, spdlog::string_view_t(line.data(), line.size()));
}

std::uint64_t LogWriter::Dropped() const {
    return m_Pool->overrun_counter() + m_Sink->lost.load();
}

EventLog::Sink LogWriter::Sink(int fd, std::size_t queueLines) {
    auto writer = std::make_shared<LogWriter>(fd, queueLines);
    return [writer](const std::string& line) { writer->Write(line); };
}

} // namespace srv
