/*
 * Turns events into single-line JSON and hands them to a sink, hiding secrets on the way. Write
 * calls Format, which redacts a field by its name or passes its text through Redacted; that parses
 * JSON text and has Scrub walk it, and Scrub calls Redacted again for JSON nested in strings. The
 * mutex guards the sink only.
 */
#include "server/service/EventLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace srv {

namespace {

constexpr std::array<std::string_view, 5> kSecretWords = {"password", "token", "ticket", "credential",
                                                          "secret"};

// Only `text` is lowered, so `word` must be lower case already. The match is by substring:
// "AccountToken" contains "token".
bool ContainsNoCase(std::string_view text, std::string_view word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

void Scrub(nlohmann::ordered_json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // An empty string stays visible, so the log still shows that a secret was not
            // supplied. Any other value under a secret name, even an object or a number, is
            // replaced whole.
            bool empty = it.value().is_string() && it.value().get_ref<const std::string&>().empty();
            if (EventLog::IsSecretName(it.key()) && !empty)
                it.value() = EventLog::kRedacted;
            else
                Scrub(it.value());
        }
    } else if (j.is_array()) {
        for (auto& item : j)
            Scrub(item);
    } else if (j.is_string()) {
        // JSON inside JSON (a record carried as text).
        const std::string& s = j.get_ref<const std::string&>();
        // A cheap filter before the recursive call. Redacted returns a new string, so `s` is no
        // longer needed when `j` is overwritten.
        if (s.find_first_of("{[") != std::string::npos) j = EventLog::Redacted(s);
    }
}

// Visitor for a field's value: numbers and flags are stored as they are, text is redacted first.
struct Put {
    nlohmann::ordered_json& j;
    const std::string& key;
    void operator()(std::int64_t v) const { j[key] = v; }
    void operator()(bool v) const { j[key] = v; }
    void operator()(std::string_view v) const { j[key] = EventLog::Redacted(v); }
};

bool LooksLikeJson(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

} // namespace

bool EventLog::IsSecretName(std::string_view name) {
    return std::any_of(kSecretWords.begin(), kSecretWords.end(),
                       [&](std::string_view w) { return ContainsNoCase(name, w); });
}

std::string EventLog::Redacted(std::string_view text) {
    // Plain text (a reason, a user id) is left alone; JSON is parsed only when it names a secret.
    if (!LooksLikeJson(text) || !IsSecretName(text)) return std::string(text);
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    // Text that names a secret but does not parse can't be scrubbed piece by piece, so all of it
    // is withheld.
    if (j.is_discarded()) return std::string(kRedacted);
    Scrub(j);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string EventLog::Format(std::string_view event, std::initializer_list<Field> fields) {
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
        // Decided by name before the value is looked at; here even an empty value is redacted,
        // unlike in Scrub.
        if (IsSecretName(key)) {
            j[key] = kRedacted;
            continue;
        }
        std::visit(Put{j, key}, field.second);
    }
    // Replace rather than throw on invalid UTF-8 coming from a peer.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EventLog::SetSink(Sink sink) {
    std::lock_guard lock(m_Mutex);
    m_Sink = std::move(sink);
}

void EventLog::Write(std::string_view event, std::initializer_list<Field> fields) {
    // Formatted before locking, so threads wait for each other only while the sink runs.
    std::string line = Format(event, fields);
    std::lock_guard lock(m_Mutex);
    // Called under the lock, which keeps lines from overlapping and SetSink from swapping the sink
    // mid-call. A sink should therefore not write to this log itself. With no sink set the line is
    // dropped.
    if (m_Sink) m_Sink(line);
}

} // namespace srv
