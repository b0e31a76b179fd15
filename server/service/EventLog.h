#pragma once
// The server's structured log: one JSON object per line, {"ts":…,"event":…, fields…}.
// Lines go to standard output unless a test gives another sink (or silences it).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace srv {

class EventLog {
public:
    using Field = std::pair<std::string_view, std::variant<std::int64_t, std::string_view, bool>>;
    using Sink = std::function<void(const std::string& line)>;

    EventLog(); // standard output
    explicit EventLog(Sink sink) : m_Sink(std::move(sink)) {}

    void Write(std::string_view event, std::initializer_list<Field> fields = {});
    void SetSink(Sink sink);
    static Sink Silent() {
        return [](const std::string&) {};
    }

private:
    std::mutex m_Mutex; // the storage worker writes too
    Sink m_Sink;
};

} // namespace srv
