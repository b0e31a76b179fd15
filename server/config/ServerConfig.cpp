#include "server/config/ServerConfig.h"

#include "engine/core/CommandLine.h"
#include "game/online/records/RecordDate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>
#include <variant>

namespace srv {
namespace {

using nlohmann::json;

} // namespace

// The rows are positional, so a new value must keep to this order: type 2 has prize 4000, chalk 2
// and chip 2000.
std::vector<J_GameType::INFO> DefaultGameTypes() {
    // Type, Prize, Chalk, Chip, WinPoint, MaxShotTime, WinningPoints
    return {
        {0, 200, 0, 100, 10, 30, 10},   {1, 1000, 0, 500, 15, 30, 20},   {2, 4000, 2, 2000, 20, 25, 40},
        {100, 200, 0, 100, 10, 30, 10}, {101, 1000, 0, 500, 15, 30, 20}, {200, 200, 0, 100, 1, 40, 10},
        {201, 1000, 0, 500, 1, 35, 20},
    };
}

// The names here are the ones listed in kSettingKeys. One added here alone would be refused as
// unknown as soon as a file or the environment set it.
std::string DefaultSettingsJson() {
    return R"({"BundleVersionCode":0,"BundleVersionCode_iOS":0,"Banner_Type_NoneNormalSmart":1,"Banner_Free":1,)"
           R"("Banner_Friendly":0,"Banner_Ranking":0,"RoomWaitMin":2,"RoomWaitMax":4,"RoomWaitMin2":10,)"
           R"("RoomWaitMax2":15,"RoomWaitMinPrivate":1,"RoomWaitMaxPrivate":3,"Migration2":false,)"
           R"("AnalyticsSecond":60,"fixedDeltaTime0":0.0028,"fixedDeltaTime1":0.0038})";
}

namespace {

// The whole text must be the number: "7350x", " 7350" and "+7350" all fail, and so does a value
// too large for long long. `out` may have been written even when the range test fails, so use it
// only after true.
bool ParseInt(const char* text, long long lo, long long hi, long long& out) {
    std::string_view s(text);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= lo && out <= hi;
}

// The comma operator sets `out` and then returns its right-hand value, true. Case matters: "TRUE"
// matches nothing, and `out` is then left alone.
bool ParseBool(std::string_view s, bool& out) {
    if (s == "1" || s == "true" || s == "yes" || s == "on") return out = true, true;
    if (s == "0" || s == "false" || s == "no" || s == "off") return out = false, true;
    return false;
}

// What a key holds. Dates are texts that must read as "yyyy-MM-dd HH:mm:ss" (or be empty).
enum class Kind { Text, Date, Bool, Integer, Number };

using Field = std::variant<std::string ServerConfig::*, bool ServerConfig::*, int ServerConfig::*,
                           std::uint16_t ServerConfig::*, std::size_t ServerConfig::*,
                           std::int64_t ServerConfig::*, double ServerConfig::*, float ServerConfig::*>;

// Limits are doubles so that one pair serves integer and fractional keys; a double holds this
// value exactly.
constexpr double kIntMax = 2147483647.0;
constexpr double kDay = 86400000.0; // ms

// One configuration key: its name in the file, its environment variable (if it has one), what it
// holds and, for numbers, the values allowed. The file and the environment both go through it.
struct Key {
    const char* name;
    // Null for a key that only the file can set.
    const char* env;
    Kind kind;
    // The type held here decides which Assign overload Store ends up in.
    Field field;
    // Both ends are included, and Text, Date and Bool ignore them. A numeric key left without
    // bounds would accept nothing but 0.
    double lo = 0, hi = 0;
};

const Key kKeys[] = {
    {"bind", "BILLIARDS_BIND", Kind::Text, &ServerConfig::bindAddress},
    {"port", "BILLIARDS_PORT", Kind::Integer, &ServerConfig::port, 0, 65535},
    {"public_address", "BILLIARDS_PUBLIC_ADDRESS", Kind::Text, &ServerConfig::publicAddress},
    {"tls_cert", "BILLIARDS_TLS_CERT", Kind::Text, &ServerConfig::tlsCertFile},
    {"tls_key", "BILLIARDS_TLS_KEY", Kind::Text, &ServerConfig::tlsKeyFile},
    {"allow_plain_remote", "BILLIARDS_ALLOW_PLAIN_REMOTE", Kind::Bool, &ServerConfig::allowPlainRemote},
    {"data_dir", "BILLIARDS_DATA_DIR", Kind::Text, &ServerConfig::dataDir},
    {"database", "BILLIARDS_DB", Kind::Text, &ServerConfig::database},
    {"max_frame_bytes", nullptr, Kind::Integer, &ServerConfig::maxFrameBytes, 1024, 64 << 20},
    {"max_connections_per_address", "BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS", Kind::Integer,
     &ServerConfig::maxConnectionsPerAddress, 1, 1000000},
    {"requests_per_second", "BILLIARDS_REQUESTS_PER_SECOND", Kind::Number, &ServerConfig::requestsPerSecond,
     1, 1000000},
    {"request_burst", nullptr, Kind::Number, &ServerConfig::requestBurst, 1, 10000000},
    {"auth_timeout_ms", nullptr, Kind::Integer, &ServerConfig::authTimeoutMs, 1, kDay},
    // The sign-in itself is a frame: a budget of nothing would refuse everyone.
    {"max_frames_before_sign_in", nullptr, Kind::Integer, &ServerConfig::maxFramesBeforeSignIn, 1, 1000000},
    {"max_bytes_before_sign_in", nullptr, Kind::Integer, &ServerConfig::maxBytesBeforeSignIn, 1, 64 << 20},
    {"idle_timeout_ms", nullptr, Kind::Integer, &ServerConfig::idleTimeoutMs, 1, kDay},
    {"max_queued_bytes", nullptr, Kind::Integer, &ServerConfig::maxQueuedBytes, 1024, 1 << 30},
    {"log_queue_lines", "BILLIARDS_LOG_QUEUE_LINES", Kind::Integer, &ServerConfig::logQueueLines, 2,
     10000000},
    {"new_accounts_per_minute", "BILLIARDS_NEW_ACCOUNTS_PER_MINUTE", Kind::Number,
     &ServerConfig::newAccountsPerMinute, 0, 10000000},
    {"new_account_burst", "BILLIARDS_NEW_ACCOUNT_BURST", Kind::Number, &ServerConfig::newAccountBurst, 1,
     10000000},
    {"rooms_per_minute_per_address", "BILLIARDS_ROOMS_PER_MINUTE_PER_ADDRESS", Kind::Number,
     &ServerConfig::roomsPerMinutePerAddress, 0, 10000000},
    {"room_burst_per_address", "BILLIARDS_ROOM_BURST_PER_ADDRESS", Kind::Number,
     &ServerConfig::roomBurstPerAddress, 1, 10000000},
    {"rooms_per_minute_per_session", "BILLIARDS_ROOMS_PER_MINUTE_PER_SESSION", Kind::Number,
     &ServerConfig::roomsPerMinutePerSession, 0, 10000000},
    {"room_burst_per_session", "BILLIARDS_ROOM_BURST_PER_SESSION", Kind::Number,
     &ServerConfig::roomBurstPerSession, 1, 10000000},
    {"max_room_property_bytes", "BILLIARDS_MAX_ROOM_PROPERTY_BYTES", Kind::Integer,
     &ServerConfig::maxRoomPropertyBytes, 0, 1 << 20},
    {"player_ttl_ms", nullptr, Kind::Integer, &ServerConfig::playerTtlMs, 0, kDay},
    {"empty_room_ttl_ms", nullptr, Kind::Integer, &ServerConfig::emptyRoomTtlMs, 0, kDay},
    {"ticket_ttl_ms", nullptr, Kind::Integer, &ServerConfig::ticketTtlMs, 1, kIntMax},
    {"turn_grace_ms", nullptr, Kind::Integer, &ServerConfig::turnGraceMs, 0, kDay},
    {"operator_poll_ms", nullptr, Kind::Integer, &ServerConfig::operatorPollMs, 1, kDay},
    {"min_version_code", "BILLIARDS_MIN_VERSION_CODE", Kind::Integer, &ServerConfig::minVersionCode, 0,
     kIntMax},
    {"dev_platform_verifier", "BILLIARDS_DEV_PLATFORM_VERIFIER", Kind::Bool,
     &ServerConfig::devPlatformVerifier},
    {"start_gold", nullptr, Kind::Integer, &ServerConfig::startGold, 0, 1e12},
    {"start_chalk_free", nullptr, Kind::Integer, &ServerConfig::startChalkFree, 0, 1e9},
    {"assets_dir", "BILLIARDS_ASSETS", Kind::Text, &ServerConfig::assetsDir},
    {"clock_offset_s", "BILLIARDS_CLOCK_OFFSET_S", Kind::Integer, &ServerConfig::clockOffsetSeconds, -1e10,
     1e10},
    {"server_version_code", "BILLIARDS_SERVER_VERSION_CODE", Kind::Integer, &ServerConfig::serverVersionCode,
     0, kIntMax},
    {"server_version", "BILLIARDS_SERVER_VERSION", Kind::Integer, &ServerConfig::serverVersion, 0, kIntMax},
    {"interstitial_ad_time", nullptr, Kind::Number, &ServerConfig::interstitialAdTime, 0, 86400},
    {"maintenance", "BILLIARDS_MAINTENANCE", Kind::Bool, &ServerConfig::maintenance},
    {"maintenance_start", "BILLIARDS_MAINTENANCE_START", Kind::Date, &ServerConfig::maintenanceStart},
    {"maintenance_end", "BILLIARDS_MAINTENANCE_END", Kind::Date, &ServerConfig::maintenanceEnd},
    {"maintenance_memo", "BILLIARDS_MAINTENANCE_MEMO", Kind::Text, &ServerConfig::maintenanceMemo},
    {"latest_version_code", "BILLIARDS_LATEST_VERSION_CODE", Kind::Integer, &ServerConfig::latestVersionCode,
     0, kIntMax},
    {"force_update", nullptr, Kind::Bool, &ServerConfig::forceUpdate},
    {"url_android", nullptr, Kind::Text, &ServerConfig::urlAndroid},
    {"url_ios", nullptr, Kind::Text, &ServerConfig::urlIOS},
    {"show_update_info_android", nullptr, Kind::Bool, &ServerConfig::showUpdateInfoAndroid},
    {"switch", "BILLIARDS_SWITCH", Kind::Text, &ServerConfig::remoteSwitch},
};
// Keys read apart from the table.
const char* const kObjectKeys[] = {"settings", "game_types"};

// What a running server takes on a reload: what the network thread reads where it uses it (the
// game server and the web documents read the configuration itself; the service, the listener
// and the new-account limit are handed theirs by Server::ApplyConfig). Every other key (the
// port and TLS, the storage, what is set up once at start or read on another thread) keeps its
// running value until the next start; so does a key added to the table until it is listed here.
const char* const kLiveKeys[] = {
    "max_connections_per_address",
    "requests_per_second",
    "request_burst",
    "auth_timeout_ms",
    "max_frames_before_sign_in",
    "max_bytes_before_sign_in",
    "new_accounts_per_minute",
    "new_account_burst",
    "rooms_per_minute_per_address",
    "room_burst_per_address",
    "rooms_per_minute_per_session",
    "room_burst_per_session",
    "max_room_property_bytes",
    "player_ttl_ms",
    "empty_room_ttl_ms",
    "ticket_ttl_ms",
    "min_version_code",
    "server_version_code",
    "server_version",
    "interstitial_ad_time",
    "maintenance",
    "maintenance_start",
    "maintenance_end",
    "maintenance_memo",
    "latest_version_code",
    "force_update",
    "url_android",
    "url_ios",
    "show_update_info_android",
    "switch",
    "settings",
    "game_types",
};

bool NeedsRestart(std::string_view key) {
    return std::find(std::begin(kLiveKeys), std::end(kLiveKeys), key) == std::end(kLiveKeys);
}

// The fields of one ranking room type and the values each takes.
struct GameTypeKey {
    const char* name;
    int J_GameType::INFO::*field;
    double lo, hi;
};
const GameTypeKey kGameTypeKeys[] = {
    {"Type", &J_GameType::INFO::Type, 0, 299}, // 0-99 three-cushion, 100-199 four-ball, 200-299 eight-ball
    {"Prize", &J_GameType::INFO::Prize, 0, 1e9},
    {"Chalk", &J_GameType::INFO::Chalk, 0, 1e9},
    {"Chip", &J_GameType::INFO::Chip, 0, 1e9},
    {"WinPoint", &J_GameType::INFO::WinPoint, 1, 1000},
    {"MaxShotTime", &J_GameType::INFO::MaxShotTime, 1, 3600},
    {"WinningPoints", &J_GameType::INFO::WinningPoints, 0, 1e9},
};

// The fields of the remote settings document and what each holds. A value of another type
// would reach the client as 0, so it is refused here.
struct SettingKey {
    const char* name;
    Kind kind;
};
// Names are compared exactly, case included; a near miss only earns a suggestion in the error.
const SettingKey kSettingKeys[] = {
    {"BundleVersionCode", Kind::Integer},
    {"BundleVersionCode_iOS", Kind::Integer},
    {"Banner_Type_NoneNormalSmart", Kind::Integer},
    {"Banner_Free", Kind::Integer},
    {"Banner_Friendly", Kind::Integer},
    {"Banner_Ranking", Kind::Integer},
    {"RoomWaitMin", Kind::Integer},
    {"RoomWaitMax", Kind::Integer},
    {"RoomWaitMin2", Kind::Integer},
    {"RoomWaitMax2", Kind::Integer},
    {"RoomWaitMinPrivate", Kind::Integer},
    {"RoomWaitMaxPrivate", Kind::Integer},
    {"Migration2", Kind::Bool},
    {"AnalyticsSecond", Kind::Integer},
    {"fixedDeltaTime0", Kind::Number},
    {"fixedDeltaTime1", Kind::Number},
};

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Gives messages one shape: source "a.json", key "port" and a reason become: a.json: key "port"
// must be an integer from 0 to 65535.
std::string Refusal(std::string_view source, std::string_view key, std::string_view reason) {
    return std::string(source) + ": key " + Quoted(key) + " " + std::string(reason);
}

// For limits, which are whole numbers in the tables: to_string on the double itself would print
// 65535.000000.
std::string Whole(double v) {
    return std::to_string(static_cast<long long>(v));
}

// Returns the second half of a sentence that Refusal starts with the key's name.
std::string Expected(Kind kind, double lo, double hi) {
    switch (kind) {
    case Kind::Text:
        return "must be a string";
    case Kind::Date:
        return "must be empty or a UTC date \"yyyy-MM-dd HH:mm:ss\"";
    case Kind::Bool:
        return "must be true or false";
    case Kind::Integer:
        return "must be an integer from " + Whole(lo) + " to " + Whole(hi);
    case Kind::Number:
        // ApplySettings passes infinite bounds to mean no limit. They must not reach Whole, since
        // converting infinity to an integer is undefined.
        if (!std::isfinite(lo)) return "must be a number";
        return "must be a number from " + Whole(lo) + " to " + Whole(hi);
    }
    return {};
}

// Whether `v` is a value `kind` takes within [lo, hi].
bool Fits(const json& v, Kind kind, double lo, double hi) {
    switch (kind) {
    case Kind::Text:
        return v.is_string();
    case Kind::Date:
        // Empty text is how a date is left unset. The type test has to come first, because get_ref
        // throws on a value that is not a string.
        return v.is_string() && (v.get_ref<const std::string&>().empty() ||
                                 RecordDate::Parse(v.get_ref<const std::string&>()).has_value());
    case Kind::Bool:
        return v.is_boolean();
    case Kind::Integer:
    case Kind::Number: {
        // An Integer must be written as one: 5.0 and 1e3 are refused. A Number takes 5 as well as
        // 5.5.
        if (kind == Kind::Integer ? !v.is_number_integer() : !v.is_number()) return false;
        // Comparing as double loses nothing within the bounds: the largest in the table is 1e12,
        // far below 2^53, up to which whole numbers are exact.
        double d = v.get<double>();
        // Infinite bounds would let infinity through the comparisons, hence the separate test.
        return std::isfinite(d) && d >= lo && d <= hi;
    }
    }
    return false;
}

// Stores a value that Fits into the key's field.
void Assign(std::string& field, const json& v) {
    field = v.get<std::string>();
}
void Assign(bool& field, const json& v) {
    field = v.get<bool>();
}
void Assign(double& field, const json& v) {
    field = v.get<double>();
}
void Assign(float& field, const json& v) {
    field = static_cast<float>(v.get<double>());
}
// Takes the integer fields, from int to std::size_t; the overloads above win for their exact
// types. The cast checks nothing and relies on the bounds tested by Fits.
template <class T> void Assign(T& field, const json& v) {
    field = static_cast<T>(v.get<std::int64_t>());
}
// Call it only after Fits has accepted the value: a wrong JSON type would make the get inside
// Assign throw.
void Store(ServerConfig& c, const Key& key, const json& v) {
    std::visit([&](auto member) { Assign(c.*member, v); }, key.field);
}

// A value as it reads in a message, cut short when long.
std::string Shown(const json& v) {
    std::string s = v.dump();
    // 57 characters and three dots keep the cut text at 60.
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// The known name nearest to `word` by edit distance, when it is close enough to be a slip.
std::optional<std::string> Nearest(std::string_view word, const std::vector<std::string_view>& names) {
    // Edit distance with one row instead of a full table. After round i, row[j] is the number of
    // edits that turn the first i characters of `a` into the first j of `b`, ignoring case.
    auto distance = [](std::string_view a, std::string_view b) {
        std::vector<std::size_t> row(b.size() + 1);
        // Before the first round `a` counts as empty, so reaching j characters takes j insertions.
        for (std::size_t j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                // Saved before it is overwritten: it is the next column's diagonal.
                std::size_t above = row[j];
                bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                            std::tolower(static_cast<unsigned char>(b[j - 1]));
                // The three choices are dropping a character of `a`, adding one of `b`, and
                // keeping or replacing one. At this point row[j] is still from the previous round
                // and row[j - 1] already from this one.
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    std::optional<std::string> best;
    // Starts one above the largest distance allowed, which is 2 or a third of the word's length,
    // whichever is more. A 4-letter word may be 2 edits off, so "prot" still finds "port"; a
    // 15-letter word may be 5 off.
    std::size_t bestDistance = std::max<std::size_t>(2, word.size() / 3) + 1;
    for (std::string_view name : names) {
        std::size_t d = distance(word, name);
        // Strictly less, so on a tie the name listed first stays.
        if (d < bestDistance) bestDistance = d, best = std::string(name);
    }
    return best;
}

std::string Unknown(std::string_view source, std::string_view key, std::string_view shortKey,
                    const std::vector<std::string_view>& names) {
    // The message shows the full key, while the search uses the short one: "settings.RoomWaitMn"
    // is reported, but "RoomWaitMn" is compared, so that the prefix does not count as edits.
    std::string message = std::string(source) + ": unknown key " + Quoted(key);
    if (auto near = Nearest(shortKey, names)) message += " (did you mean " + Quoted(*near) + "?)";
    return message;
}

// Parses one JSON object; a syntax error says where (line and column, counted from 1).
std::optional<json> ParseObject(const std::string& text, std::string_view source, std::string& error) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        // The library counts bytes from 1, so one is taken off to get an index. The cap keeps the
        // scan inside the text when the error lies at its end.
        std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at; ++i)
            text[i] == '\n' ? (++line, column = 1) : ++column;
        std::string what = e.what();
        // Keeps only the part after the library's own position, which the message already gives.
        // If the wording is not found, the detail is left out.
        auto detail = what.find(": ", what.find("parse error"));
        error = std::string(source) + ": line " + std::to_string(line) + ", column " +
                std::to_string(column) + ": not valid JSON" +
                (detail == std::string::npos ? std::string() : " (" + what.substr(detail + 2) + ")");
        return std::nullopt;
    }
    // A bare array or number is valid JSON, but has no keys to look up.
    if (!j.is_object()) {
        error = std::string(source) + ": must hold one JSON object, not " +
                (j.is_array() ? "an array" : "a value");
        return std::nullopt;
    }
    return j;
}

// Checks every entry of a remote settings object and lays it over the document.
bool ApplySettings(ServerConfig& c, const json& settings, std::string_view source, std::string& error) {
    // The full list goes to Unknown, which picks its suggestion from it.
    std::vector<std::string_view> names;
    for (const SettingKey& k : kSettingKeys)
        names.push_back(k.name);
    for (const auto& [name, value] : settings.items()) {
        // The prefix shows in messages that the key sits inside the settings object.
        std::string key = "settings." + name;
        auto known = std::find_if(std::begin(kSettingKeys), std::end(kSettingKeys),
                                  [&](const SettingKey& k) { return name == k.name; });
        if (known == std::end(kSettingKeys)) {
            error = Unknown(source, key, name, names);
            return false;
        }
        // Integers must fit 32 signed bits, -2147483648 to 2147483647; other numbers have no
        // limit.
        double lo = known->kind == Kind::Integer ? -kIntMax - 1 : -HUGE_VAL;
        double hi = known->kind == Kind::Integer ? kIntMax : HUGE_VAL;
        if (!Fits(value, known->kind, lo, hi)) {
            error = Refusal(source, key, Expected(known->kind, lo, hi) + " (got " + Shown(value) + ")");
            return false;
        }
    }
    // Keys given replace the defaults; the others stay.
    json merged = json::parse(c.settingsJson, nullptr, false);
    // With exceptions switched off, unreadable text parses to a discarded value, which is not an
    // object; the merge then starts from an empty one.
    if (!merged.is_object()) merged = json::object();
    merged.update(settings);
    c.settingsJson = merged.dump();
    return true;
}

// Checks every ranking room type of the list: an object with each field of a room type, every
// one an integer in its range, each type once.
bool ApplyGameTypes(ServerConfig& c, const json& list, std::string_view source, std::string& error) {
    if (!list.is_array() || list.empty()) {
        error = Refusal(source, "game_types",
                        "must be a non-empty array of room types (got " + Shown(list) + ")");
        return false;
    }
    std::vector<std::string_view> names;
    for (const GameTypeKey& k : kGameTypeKeys)
        names.push_back(k.name);
    std::vector<J_GameType::INFO> types;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        std::string at = "game_types[" + std::to_string(i) + "]";
        if (!entry.is_object()) {
            error =
                Refusal(source, at, "must be an object of a room type's fields (got " + Shown(entry) + ")");
            return false;
        }
        for (const auto& [name, value] : entry.items()) {
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                error = Unknown(source, at + "." + name, name, names);
                return false;
            }
        }
        J_GameType::INFO info;
        for (const GameTypeKey& k : kGameTypeKeys) {
            std::string key = at + "." + k.name;
            auto v = entry.find(k.name);
            if (v == entry.end()) {
                error = Refusal(source, key, "is missing (every room type gives all of its fields)");
                return false;
            }
            if (!Fits(*v, Kind::Integer, k.lo, k.hi)) {
                error =
                    Refusal(source, key, Expected(Kind::Integer, k.lo, k.hi) + " (got " + Shown(*v) + ")");
                return false;
            }
            info.*k.field = v->get<int>();
        }
        for (const J_GameType::INFO& earlier : types)
            if (earlier.Type == info.Type) {
                error = Refusal(source, at + ".Type", "repeats room type " + std::to_string(info.Type));
                return false;
            }
        types.push_back(info);
    }
    c.gameTypes = std::move(types);
    return true;
}

std::string EnvironmentSource(const char* name) {
    return std::string("environment ") + name;
}

} // namespace

std::string ServerConfig::GameServerAddress(std::uint16_t boundPort) const {
    // A configured public address is returned untouched, so it must already carry its scheme and
    // port.
    if (!publicAddress.empty()) return publicAddress;
    // A server bound to every interface has no single address to give out, so clients are pointed
    // at this machine.
    std::string host = bindAddress == "0.0.0.0" || bindAddress.empty() ? "127.0.0.1" : bindAddress;
    // A colon in the host means IPv6, which needs brackets to keep it apart from the port: "::1"
    // on port 7350 becomes [::1]:7350.
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(Tls() ? "wss://" : "ws://") + host + ":" + std::to_string(boundPort) + "/";
}

bool ApplyConfigJson(ServerConfig& c, const std::string& text, std::string& error, std::string_view source) {
    auto parsed = ParseObject(text, source, error);
    if (!parsed) return false;
    const json& j = *parsed;
    // Every key is checked before any is applied, so a refused file changes nothing.
    std::vector<std::string_view> names;
    for (const Key& k : kKeys)
        names.push_back(k.name);
    for (const char* k : kObjectKeys)
        names.push_back(k);
    for (const auto& [name, value] : j.items()) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            error = Unknown(source, name, name, names);
            return false;
        }
    }
    ServerConfig next = c;
    for (const Key& k : kKeys) {
        auto it = j.find(k.name);
        if (it == j.end()) continue;
        if (!Fits(*it, k.kind, k.lo, k.hi)) {
            error = Refusal(source, k.name, Expected(k.kind, k.lo, k.hi) + " (got " + Shown(*it) + ")");
            return false;
        }
        Store(next, k, *it);
    }
    if (auto it = j.find("settings"); it != j.end()) {
        if (!it->is_object()) {
            error = Refusal(source, "settings", "must be an object of remote settings");
            return false;
        }
        if (!ApplySettings(next, *it, source, error)) return false;
    }
    if (auto it = j.find("game_types"); it != j.end()) {
        if (!ApplyGameTypes(next, *it, source, error)) return false;
    }
    c = std::move(next);
    return true;
}

// Like the file layer, it changes `c` only on success. Giving a request rate may also raise a
// burst set in the file: a rate of 100 brings it to at least 200.
bool ApplyEnvironment(ServerConfig& c, std::string& error) {
    ServerConfig next = c;
    for (const Key& k : kKeys) {
        const char* text = k.env ? std::getenv(k.env) : nullptr;
        // A variable set to empty text still counts as given: it clears a Text or Date and is
        // refused for the other kinds.
        if (!text) continue;
        // The variable's text as the value the file would hold, then the same check.
        json v;
        // Text that does not parse leaves `v` null, which no kind accepts, so the check after the
        // switch reports it.
        switch (k.kind) {
        case Kind::Text:
        case Kind::Date:
            v = text;
            break;
        case Kind::Bool:
            if (bool b; ParseBool(text, b)) v = b;
            break;
        case Kind::Integer:
            // Takes any long long here; the key's own bounds are applied by Fits.
            if (long long n; ParseInt(text, std::numeric_limits<long long>::min(),
                                      std::numeric_limits<long long>::max(), n))
                v = n;
            break;
        case Kind::Number: {
            std::string_view s(text);
            double d;
            auto r = std::from_chars(s.data(), s.data() + s.size(), d);
            if (r.ec == std::errc() && r.ptr == s.data() + s.size()) v = d;
            break;
        }
        }
        // The message quotes the variable's raw text, since `v` may be null by now.
        if (!Fits(v, k.kind, k.lo, k.hi)) {
            error = Refusal(EnvironmentSource(k.env), k.name,
                            Expected(k.kind, k.lo, k.hi) + " (got " + Quoted(text) + ")");
            return false;
        }
        Store(next, k, v);
    }
    // A higher rate from the environment brings the burst up with it (twice the rate).
    if (std::getenv("BILLIARDS_REQUESTS_PER_SECOND"))
        next.requestBurst = std::max(next.requestBurst, 2.0 * next.requestsPerSecond);
    // Not a row of the table, because it holds an object. It is laid over the file's settings, so
    // keys it does not name keep the file's values.
    if (const char* v = std::getenv("BILLIARDS_SETTINGS")) {
        std::string source = EnvironmentSource("BILLIARDS_SETTINGS");
        auto j = ParseObject(v, source, error);
        if (!j || !ApplySettings(next, *j, source, error)) return false;
    }
    c = std::move(next);
    return true;
}

namespace {

const char* kAbout =
    "billiards-server: runs the multiplayer service (master and game server roles) and the web\n"
    "documents /serverinfo, /settings and /switch on one port.\n"
    "Operator commands (maintenance, grant, refund, ledger-check, account): billiards-server admin --help";

// Printed under the option list in the help. Nothing ties this text to the table, so a variable
// added there must be added here by hand.
const char* kEnvironment =
    "\n"
    "Environment overrides: BILLIARDS_PORT, BILLIARDS_BIND, BILLIARDS_DATA_DIR, BILLIARDS_DB,\n"
    "BILLIARDS_TLS_CERT, BILLIARDS_TLS_KEY, BILLIARDS_PUBLIC_ADDRESS, BILLIARDS_MIN_VERSION_CODE,\n"
    "BILLIARDS_LATEST_VERSION_CODE, BILLIARDS_SERVER_VERSION, BILLIARDS_SERVER_VERSION_CODE,\n"
    "BILLIARDS_MAINTENANCE, BILLIARDS_MAINTENANCE_START, BILLIARDS_MAINTENANCE_END,\n"
    "BILLIARDS_MAINTENANCE_MEMO, BILLIARDS_SETTINGS (JSON object), BILLIARDS_SWITCH,\n"
    "BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS, BILLIARDS_REQUESTS_PER_SECOND, BILLIARDS_LOG_QUEUE_LINES,\n"
    "BILLIARDS_ALLOW_PLAIN_REMOTE, BILLIARDS_DEV_PLATFORM_VERIFIER, BILLIARDS_NEW_ACCOUNTS_PER_MINUTE,\n"
    "BILLIARDS_NEW_ACCOUNT_BURST, BILLIARDS_ROOMS_PER_MINUTE_PER_ADDRESS, BILLIARDS_ROOM_BURST_PER_ADDRESS,\n"
    "BILLIARDS_ROOMS_PER_MINUTE_PER_SESSION, BILLIARDS_ROOM_BURST_PER_SESSION,\n"
    "BILLIARDS_MAX_ROOM_PROPERTY_BYTES.\n"
    "A misspelt key, a value of the wrong type or out of range stops the start.\n";

} // namespace

ConfigChanges CompareConfigs(const ServerConfig& running, const ServerConfig& next) {
    ConfigChanges changes;
    auto note = [&](std::string_view key) {
        (NeedsRestart(key) ? changes.needRestart : changes.applied).emplace_back(key);
    };
    for (const Key& k : kKeys) {
        bool same = std::visit([&](auto member) { return running.*member == next.*member; }, k.field);
        if (!same) note(k.name);
    }
    if (running.settingsJson != next.settingsJson) note("settings");
    if (running.gameTypes != next.gameTypes) note("game_types");
    return changes;
}

void TakeLiveKeys(ServerConfig& running, const ServerConfig& next) {
    for (const Key& k : kKeys)
        if (!NeedsRestart(k.name)) std::visit([&](auto member) { running.*member = next.*member; }, k.field);
    running.settingsJson = next.settingsJson;
    running.gameTypes = next.gameTypes;
}

std::optional<ServerConfig> LoadServerConfig(int argc, const char* const* argv, std::string& error,
                                             std::string* helpText) {
    return LoadServerConfig(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), error,
                            helpText);
}

std::optional<ServerConfig> LoadServerConfig(const std::vector<std::string>& args, std::string& error,
                                             std::string* helpText) {
    ServerConfig c;
    c.arguments = args;
    std::optional<std::string> configFile, dataDir, db;
    std::optional<std::uint16_t> port;
    CLI::App app(kAbout, "billiards-server");
    app.add_option("--config", configFile, "JSON configuration (keys: see server/config/README.md)");
    app.add_option("--port", port, "port to listen on; 0 picks a free one (default 7350)")
        ->check(eng::WholeNumber(0, 65535));
    app.add_option("--data-dir", dataDir,
                   "folder of the SQLite database and other server data (default server-data)");
    app.add_option("--db", db, "sqlite:PATH or a postgresql:// URL (default: SQLite in the data folder)")
        ->type_name("SETTING");
    app.footer(kEnvironment);
    std::string help;
    if (const std::optional<int> status = eng::ParseCommandLine(app, args, help, error)) {
        if (*status != 0) return std::nullopt;
        if (helpText) *helpText = help;
        return c;
    }
    if (configFile) {
        std::ifstream in(*configFile);
        if (!in) {
            error = "cannot read config file " + *configFile;
            return std::nullopt;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        c.configFile = *configFile;
        if (!ApplyConfigJson(c, ss.str(), error, *configFile)) return std::nullopt;
    }
    if (!ApplyEnvironment(c, error)) return std::nullopt;
    if (port) c.port = *port;
    if (dataDir) c.dataDir = *dataDir;
    if (db) c.database = *db;
    // A window needs both ends, the end after the start; half a window would never run.
    auto origin = [&](const char* env) {
        return std::getenv(env) ? EnvironmentSource(env) : configFile ? *configFile : std::string("defaults");
    };
    if (c.maintenanceStart.empty() != c.maintenanceEnd.empty()) {
        bool startGiven = !c.maintenanceStart.empty();
        error = Refusal(origin(startGiven ? "BILLIARDS_MAINTENANCE_START" : "BILLIARDS_MAINTENANCE_END"),
                        startGiven ? "maintenance_start" : "maintenance_end",
                        std::string("is set without ") +
                            Quoted(startGiven ? "maintenance_end" : "maintenance_start") +
                            " (a maintenance window needs both)");
        return std::nullopt;
    }
    if (!c.maintenanceStart.empty() &&
        !(*RecordDate::Parse(c.maintenanceStart) < *RecordDate::Parse(c.maintenanceEnd))) {
        error = Refusal(origin("BILLIARDS_MAINTENANCE_END"), "maintenance_end",
                        Quoted(c.maintenanceEnd) + " must be after \"maintenance_start\" " +
                            Quoted(c.maintenanceStart));
        return std::nullopt;
    }
    if (c.tlsCertFile.empty() != c.tlsKeyFile.empty()) {
        error = "a TLS certificate needs its key and the other way round";
        return std::nullopt;
    }
    return c;
}

} // namespace srv
