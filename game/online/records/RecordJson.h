#pragma once
// How the server records become JSON and back. Every record lists its fields once, in the
// order they are written, through a static member template `Fields(self, visitor)`; the
// reader and the writer below are the two visitors. Used inside game/online only: other
// folders see records through their FromJSON / ToJSON.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

using RecordJson = nlohmann::ordered_json;

// Deeper nesting than this is refused before parsing: no record nests more than three levels,
// and a hostile text of a million brackets must not cost a million allocations.
inline constexpr int kRecordMaxDepth = 32;

// Parses `text` as one JSON object. Malformed text, a root that is not an object or nesting
// beyond kRecordMaxDepth give none and a warning naming `record`.
std::optional<RecordJson> ParseRecordObject(std::string_view text, std::string_view record);

// Compact text of `value` (no white space; invalid UTF-8 in strings is replaced, never thrown).
std::string DumpRecordJson(const RecordJson& value, int indent = -1);

// The JSON number for a float field: the shortest decimal that reads back as the same float,
// so 0.1f is written "0.1" and not "0.10000000149011612".
RecordJson FloatToJson(float value);

// Reads the fields of one record from a JSON object. A missing key leaves the field as it is
// (its construction default); a key of the wrong type leaves it too and logs a warning; keys
// that match no field are never looked at.
class RecordReader {
public:
    RecordReader(const RecordJson& object, std::string_view record) : m_Object(object), m_Record(record) {}

    void operator()(const char* key, int& field);
    void operator()(const char* key, std::int64_t& field);
    void operator()(const char* key, float& field);
    void operator()(const char* key, bool& field);
    void operator()(const char* key, std::string& field);
    void operator()(const char* key, std::vector<int>& field);
    void operator()(const char* key, std::vector<std::int64_t>& field);
    void operator()(const char* key, std::vector<std::string>& field);

    // A list of nested records (the `INFO` entries). An entry that is not an object leaves the
    // whole list at its default.
    template <class T> void operator()(const char* key, std::vector<T>& list) {
        const RecordJson* value = Find(key);
        if (!value || value->is_null()) {
            if (value) list.clear();
            return;
        }
        if (!value->is_array()) return WrongType(key, *value);
        std::vector<T> read;
        read.reserve(value->size());
        for (const RecordJson& entry : *value) {
            if (!entry.is_object()) return WrongType(key, entry);
            T item;
            RecordReader inner(entry, m_Record);
            T::Fields(item, inner);
            read.push_back(std::move(item));
        }
        list = std::move(read);
    }

    // Fields that are written only when above zero read like any other.
    template <class T> void Positive(const char* key, T& field) { (*this)(key, field); }

private:
    const RecordJson* Find(const char* key) const;
    void WrongType(const char* key, const RecordJson& value) const;
    template <class T> void ReadNumbers(const char* key, std::vector<T>& field);

    const RecordJson& m_Object;
    std::string_view m_Record;
};

// Writes the fields of one record into a JSON object, in visiting order.
class RecordWriter {
public:
    explicit RecordWriter(RecordJson& object) : m_Object(object) {}

    void operator()(const char* key, const int& field) { m_Object[key] = field; }
    void operator()(const char* key, const std::int64_t& field) { m_Object[key] = field; }
    void operator()(const char* key, const float& field) { m_Object[key] = FloatToJson(field); }
    void operator()(const char* key, const bool& field) { m_Object[key] = field; }
    void operator()(const char* key, const std::string& field) { m_Object[key] = field; }
    void operator()(const char* key, const std::vector<int>& field) { m_Object[key] = field; }
    void operator()(const char* key, const std::vector<std::int64_t>& field) { m_Object[key] = field; }
    void operator()(const char* key, const std::vector<std::string>& field) { m_Object[key] = field; }

    template <class T> void operator()(const char* key, const std::vector<T>& list) {
        RecordJson array = RecordJson::array();
        for (const T& item : list) {
            RecordJson entry = RecordJson::object();
            RecordWriter inner(entry);
            T::Fields(item, inner);
            array.push_back(std::move(entry));
        }
        m_Object[key] = std::move(array);
    }

    template <class T> void Positive(const char* key, const T& field) {
        if (field > 0) (*this)(key, field);
    }

private:
    RecordJson& m_Object;
};

// The whole record from a text: none (and a warning) when the text is not a JSON object.
template <class R> std::optional<R> ReadRecord(std::string_view text, std::string_view record) {
    std::optional<RecordJson> object = ParseRecordObject(text, record);
    if (!object) return std::nullopt;
    R result;
    RecordReader reader(*object, record);
    R::Fields(result, reader);
    return result;
}

template <class R> RecordJson RecordToJson(const R& record) {
    RecordJson object = RecordJson::object();
    RecordWriter writer(object);
    R::Fields(record, writer);
    return object;
}

template <class R> std::string WriteRecord(const R& record) {
    return DumpRecordJson(RecordToJson(record));
}
