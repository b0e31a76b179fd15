#pragma once
// The server's structured log: one JSON object per line, {"ts":…,"event":…, fields…}.
// The server gives it a LogWriter (standard output on a thread of its own); tests give another
// sink or silence it.
//
// Secrets never reach a line: a field named like a secret (password, token, ticket,
// credential, secret) is written as "[redacted]", and so is every such member inside a field
// that holds JSON (a room's "C0" carries a private room's password).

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

    explicit EventLog(Sink sink) : m_Sink(std::move(sink)) {}

    void Write(std::string_view event, std::initializer_list<Field> fields = {});
    void SetSink(Sink sink);
    static Sink Silent() {
        return [](const std::string&) {};
    }

    // The line Write would hand to the sink, secrets redacted.
    static std::string Format(std::string_view event, std::initializer_list<Field> fields = {});
    // `text` with every non-empty secret member replaced by kRedacted when it is JSON (JSON too
    // broken to parse that names a secret is replaced whole); any other text as it is.
    static std::string Redacted(std::string_view text);
    static bool IsSecretName(std::string_view name);
    static constexpr std::string_view kRedacted = "[redacted]";

private:
    std::mutex m_Mutex; // the storage worker writes too
    Sink m_Sink;
};

} // namespace srv
