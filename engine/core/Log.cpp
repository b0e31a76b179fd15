/*
 * Filters log lines by level and hands the rest to the registered sinks, or to standard error when
 * there are none. One process-wide state holds the sinks under a mutex and the level as an atomic.
 * LogCapture is a sink that registers itself for its lifetime and guards its entries with a mutex
 * of its own.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogSink*> sinks;
    std::atomic<int> minimum{static_cast<int>(LogLevel::Info)};
};

LogState& State() {
    // Built on first use, so logging also works from static initialisers in other files.
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    default:
        return "";
    }
}

} // namespace

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    // Tested before locking, so dropped lines never wait for the mutex.
    if (static_cast<int>(level) < s.minimum.load(std::memory_order_relaxed)) return;
    // The lock is held through the sink calls, so a sink's Write must not log, add or remove
    // sinks: std::mutex is not recursive.
    std::lock_guard lock(s.mutex);
    if (s.sinks.empty()) {
        // The precision limits the output to the view's length, as a string_view need not end in a
        // zero byte.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
        return;
    }
    for (LogSink* sink : s.sinks)
        sink->Write(level, line);
}

void Log::SetMinimumLevel(LogLevel level) {
    State().minimum = static_cast<int>(level);
}

LogLevel Log::MinimumLevel() {
    return static_cast<LogLevel>(State().minimum.load());
}

void Log::AddSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    auto& v = State().sinks;
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}

LogCapture::LogCapture() {
    Log::AddSink(this);
}

LogCapture::~LogCapture() {
    // Runs before the members are destroyed and waits for a write in progress, so no line reaches
    // a dead capture.
    Log::RemoveSink(this);
}

void LogCapture::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(m_Mutex);
    m_Entries.push_back({level, std::string(line)});
}

std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(m_Mutex);
    return m_Entries;
}

int LogCapture::Count(std::string_view text, LogLevel level) const {
    std::lock_guard lock(m_Mutex);
    return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
        // Counts lines, not occurrences; an empty text matches every line of the level.
        return e.level == level && e.line.find(text) != std::string::npos;
    }));
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(m_Mutex);
    return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
        return e.line.find(text) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Entries.clear();
}

} // namespace eng
