/*
 * Reads and writes records as JSON through a visitor: a record's fields are handed one by one to a
 * RecordReader or RecordWriter, whose overloads convert by type. Reading passes the text through a
 * depth check, the parser and an object check before a field is touched. A failure there rejects
 * the whole text, while a bad field costs a warning and keeps its old value. Writing fills an
 * empty object and then prints it.
 */
#include "game/online/records/RecordJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"

namespace {

// Whether a JSON text opens more than `limit` brackets at once (counted outside strings).
bool NestedDeeperThan(std::string_view text, int limit) {
    // Scans the raw text, so the depth is known before a tree is built. With limit 2, "[[]]"
    // passes and "[[[" stops at the third bracket.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped quote must not end the string, or brackets after it would be counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

const char* TypeName(const RecordJson& value) {
    return value.type_name();
}

// An integral JSON number within [lo, hi], as int64; none for anything else.
std::optional<std::int64_t> IntegerIn(const RecordJson& value, std::int64_t lo, std::int64_t hi) {
    // Must come before the signed test, which is true for unsigned numbers as well: a value above
    // the int64 range would wrap there. Checking lo is needless, since lo is negative for the
    // types used.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) {
        auto i = value.get<std::int64_t>();
        if (i < lo || i > hi) return std::nullopt;
        return i;
    }
    if (value.is_number_float()) {
        // Some writers put whole numbers as 5.0; accept them when exact and in range.
        double d = value.get<double>();
        // The upper bound is -lo, not hi, because int64's maximum rounds up to 2^63 as a double
        // and casting that would overflow; -lo is exactly 2^63. The negated form also turns away
        // NaN. 5.0 gives 5, while 5.5 fails the trunc test.
        if (!(d >= static_cast<double>(lo) && d < -static_cast<double>(lo)) || d != std::trunc(d))
            return std::nullopt;
        auto i = static_cast<std::int64_t>(d);
        if (i < lo || i > hi) return std::nullopt;
        return i;
    }
    return std::nullopt;
}

std::optional<float> FloatOf(const RecordJson& value) {
    if (!value.is_number()) return std::nullopt;
    double d = value.get<double>();
    // Tested as a double first, since casting one beyond the float range is undefined; 1e39 gives
    // none.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

template <class T> std::optional<T> NumberAs(const RecordJson& value) {
    if constexpr (std::is_same_v<T, float>) {
        return FloatOf(value);
    } else {
        // T's own limits are the accepted range, so 3000000000 is refused for int but read for
        // std::int64_t.
        auto i = IntegerIn(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        if (!i) return std::nullopt;
        return static_cast<T>(*i);
    }
}

// One JSON object from `text`, or none and a warning naming `record`.
std::optional<RecordJson> ParseRecordObject(std::string_view text, std::string_view record) {
    if (NestedDeeperThan(text, kRecordMaxDepth)) {
        eng::Log::Warning(std::string(record) + ": JSON nested too deeply; record ignored");
        return std::nullopt;
    }
    RecordJson root;
    try {
        root = RecordJson::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    } catch (const std::exception& e) {
        // Parsing without exceptions can still run out of memory; never let it escape.
        eng::Log::Warning(std::string(record) + ": JSON could not be read (" + e.what() +
                          "); record ignored");
        return std::nullopt;
    }
    // With exceptions off, a syntax error yields a discarded value in place of a throw; text after
    // the closing brace counts as one.
    if (root.is_discarded()) {
        eng::Log::Warning(std::string(record) + ": malformed JSON; record ignored");
        return std::nullopt;
    }
    if (!root.is_object()) {
        eng::Log::Warning(std::string(record) + ": JSON root is " + TypeName(root) +
                          ", not an object; record ignored");
        return std::nullopt;
    }
    return root;
}

// Compact text of `value` unless `indent` is given; invalid UTF-8 in strings is replaced.
std::string DumpRecordJson(const RecordJson& value, int indent) {
    return value.dump(indent, ' ', false, RecordJson::error_handler_t::replace);
}

// The JSON number for a float field: the shortest decimal that reads back as the same float.
RecordJson FloatToJson(float value) {
    // JSON has no NaN or infinity; the null written instead is refused by the float reader, which
    // then keeps the default.
    if (!std::isfinite(value)) return nullptr;
    char text[32];
    // Nine significant digits identify any float, so the loop ends with a match. 0.1f stops at one
    // digit and is written 0.1, where a plain widening would print 0.10000000149011612.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    // The shortest float text read as a double: the JSON writer prints that double shortest, so
    // the text survives.
    return std::strtod(text, nullptr);
}

} // namespace

bool ReadRecordObject(std::string_view text, std::string_view record, RecordReadFn read, void* context) {
    std::optional<RecordJson> object = ParseRecordObject(text, record);
    // read is not called on failure, so context stays as the caller left it.
    if (!object) return false;
    RecordReader reader(*object, record);
    read(reader, context);
    return true;
}

std::string WriteRecordObject(RecordWriteFn write, const void* context, int indent) {
    // Starts as an object so that a record without fields prints {} and not null.
    RecordJson object = RecordJson::object();
    RecordWriter writer(object);
    write(writer, context);
    return DumpRecordJson(object, indent);
}

// Adds the quotes and escapes: a"b becomes "a\"b".
std::string JsonStringText(const std::string& text) {
    return DumpRecordJson(RecordJson(text), -1);
}

// Absent and Null are told apart so the caller can keep or clear its list. Entries ahead of a bad
// one have already gone to add when Wrong returns.
RecordReader::Entries RecordReader::ReadEntries(const char* key, void* items, EntryReadFn add) {
    const RecordJson* value = Find(key);
    if (!value) return Entries::Absent;
    if (value->is_null()) return Entries::Null;
    if (!value->is_array()) {
        WrongType(key, *value);
        return Entries::Wrong;
    }
    for (const RecordJson& entry : *value) {
        if (!entry.is_object()) {
            WrongType(key, entry);
            return Entries::Wrong;
        }
        // The entry's reader keeps the outer record name, so its warnings name the record and not
        // the entry.
        RecordReader inner(entry, m_Record);
        add(inner, items);
    }
    return Entries::Read;
}

// A null pointer means the key is missing; a JSON null comes back as a value, which callers handle
// by type.
const RecordJson* RecordReader::Find(const char* key) const {
    auto it = m_Object.find(key);
    return it == m_Object.end() ? nullptr : &*it;
}

void RecordReader::WrongType(const char* key, const RecordJson& value) const {
    eng::Log::Warning(std::string(m_Record) + ": field \"" + key + "\" holds " + TypeName(value) +
                      " of the wrong type or range; default kept");
}

void RecordReader::operator()(const char* key, int& field) {
    // A missing key is silent, unlike a bad value, so fields may be left out without a warning.
    const RecordJson* value = Find(key);
    if (!value) return;
    if (auto v = NumberAs<int>(*value))
        field = *v;
    else
        WrongType(key, *value);
}

void RecordReader::operator()(const char* key, std::int64_t& field) {
    const RecordJson* value = Find(key);
    if (!value) return;
    if (auto v = NumberAs<std::int64_t>(*value))
        field = *v;
    else
        WrongType(key, *value);
}

void RecordReader::operator()(const char* key, float& field) {
    const RecordJson* value = Find(key);
    if (!value) return;
    if (auto v = NumberAs<float>(*value))
        field = *v;
    else
        WrongType(key, *value);
}

void RecordReader::operator()(const char* key, bool& field) {
    const RecordJson* value = Find(key);
    if (!value) return;
    // Numbers are no substitute: 0 and 1 are refused.
    if (value->is_boolean())
        field = value->get<bool>();
    else
        WrongType(key, *value);
}

void RecordReader::operator()(const char* key, std::string& field) {
    const RecordJson* value = Find(key);
    if (!value) return;
    if (value->is_string())
        field = value->get<std::string>();
    else if (value->is_null())
        field.clear(); // a null string reads as the empty one
    else
        WrongType(key, *value);
}

// Builds a separate list and moves it in at the end, so one bad entry leaves the old field whole:
// [1, 2, "x"] changes nothing. A null empties it.
template <class T> void RecordReader::ReadNumbers(const char* key, std::vector<T>& field) {
    const RecordJson* value = Find(key);
    if (!value) return;
    if (value->is_null()) return field.clear();
    if (!value->is_array()) return WrongType(key, *value);
    std::vector<T> read;
    read.reserve(value->size());
    for (const RecordJson& entry : *value) {
        auto v = NumberAs<T>(entry);
        if (!v) return WrongType(key, entry);
        read.push_back(*v);
    }
    field = std::move(read);
}

void RecordReader::operator()(const char* key, std::vector<int>& field) {
    ReadNumbers(key, field);
}

void RecordReader::operator()(const char* key, std::vector<std::int64_t>& field) {
    ReadNumbers(key, field);
}

void RecordReader::operator()(const char* key, std::vector<std::string>& field) {
    const RecordJson* value = Find(key);
    if (!value) return;
    if (value->is_null()) return field.clear();
    if (!value->is_array()) return WrongType(key, *value);
    std::vector<std::string> read;
    read.reserve(value->size());
    for (const RecordJson& entry : *value) {
        // As in ReadNumbers, one entry that is not a string, null included, rejects the list.
        if (!entry.is_string()) return WrongType(key, entry);
        read.push_back(entry.get<std::string>());
    }
    field = std::move(read);
}

void RecordWriter::operator()(const char* key, const int& field) {
    m_Object[key] = field;
}

void RecordWriter::operator()(const char* key, const std::int64_t& field) {
    m_Object[key] = field;
}

void RecordWriter::operator()(const char* key, const float& field) {
    m_Object[key] = FloatToJson(field);
}

void RecordWriter::operator()(const char* key, const bool& field) {
    m_Object[key] = field;
}

void RecordWriter::operator()(const char* key, const std::string& field) {
    m_Object[key] = field;
}

void RecordWriter::operator()(const char* key, const std::vector<int>& field) {
    m_Object[key] = field;
}

void RecordWriter::operator()(const char* key, const std::vector<std::int64_t>& field) {
    m_Object[key] = field;
}

void RecordWriter::operator()(const char* key, const std::vector<std::string>& field) {
    m_Object[key] = field;
}

// items stays untyped here; write knows its type and picks entry i. A count of zero still writes
// the key, as [].
void RecordWriter::WriteEntries(const char* key, const void* items, std::size_t count, EntryWriteFn write) {
    RecordJson array = RecordJson::array();
    for (std::size_t i = 0; i < count; ++i) {
        RecordJson entry = RecordJson::object();
        RecordWriter inner(entry);
        write(inner, items, i);
        array.push_back(std::move(entry));
    }
    m_Object[key] = std::move(array);
}
