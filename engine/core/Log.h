#pragma once
// The engine's log: plain lines, warnings and errors. Lines go to every registered sink;
// with no sink registered they go to standard error. Tests register a LogCapture and read
// what was written.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
public:
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Lines below this level are dropped (a release build keeps warnings and errors).
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
};

// Records every line while it lives; by default it also keeps them off standard error.
class LogCapture : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string line;
    };

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view line) override;

    std::vector<Entry> Entries() const;
    // Number of lines of that level (any level when none is given) containing `text`.
    int Count(std::string_view text, LogLevel level) const;
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};

} // namespace eng
