#include "server/service/EventLog.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace srv {

EventLog::EventLog()
    : m_Sink([](const std::string& line) {
          std::fwrite(line.data(), 1, line.size(), stdout);
          std::fputc('\n', stdout);
          std::fflush(stdout);
      }) {}

void EventLog::SetSink(Sink sink) {
    std::lock_guard lock(m_Mutex);
    m_Sink = std::move(sink);
}

void EventLog::Write(std::string_view event, std::initializer_list<Field> fields) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char ts[64];
    std::snprintf(ts, sizeof ts, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    nlohmann::ordered_json j;
    j["ts"] = ts;
    j["event"] = event;
    for (const auto& field : fields) {
        const std::string key(field.first); // clang 14 cannot capture a structured binding
        std::visit([&](const auto& v) { j[key] = v; }, field.second);
    }
    // Replace rather than throw on invalid UTF-8 coming from a peer.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(m_Mutex);
    if (m_Sink) m_Sink(line);
}

} // namespace srv
