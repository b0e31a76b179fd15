#pragma once
// How the server records become JSON and back. Every record lists its fields once, in the
// order they are written, through a static member template `Fields(self, visitor)`; the
// reader and the writer below are the two visitors. Used inside game/online only: other
// folders see records through their FromJSON / ToJSON.
//
// The JSON library is compiled in RecordJson.cpp alone: this header sees its value type as a
// forward declaration, and nested lists and whole records reach the visitors through small
// function pointers, so a record's own file never parses the library.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

using RecordJson = nlohmann::ordered_json;

// Deeper nesting than this is refused before parsing: no record nests more than three levels,
// and a hostile text of a million brackets must not cost a million allocations.
inline constexpr int kRecordMaxDepth = 32;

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
    // whole list at its default; null empties it.
    template <class T> void operator()(const char* key, std::vector<T>& list) {
        std::vector<T> read;
        auto add = [](RecordReader& entry, void* items) {
            T& item = static_cast<std::vector<T>*>(items)->emplace_back();
            T::Fields(item, entry);
        };
        switch (ReadEntries(key, &read, add)) {
        case Entries::Read:
            list = std::move(read);
            break;
        case Entries::Null:
            list.clear();
            break;
        case Entries::Absent:
        case Entries::Wrong:
            break;
        }
    }

    // Fields that are written only when above zero read like any other.
    template <class T> void Positive(const char* key, T& field) { (*this)(key, field); }

private:
    enum class Entries { Absent, Null, Wrong, Read };
    using EntryReadFn = void (*)(RecordReader& entry, void* items);
    // Hands every entry of the array at `key` to `add`, in order; stops at the first entry that
    // is not an object.
    Entries ReadEntries(const char* key, void* items, EntryReadFn add);

    const RecordJson* Find(const char* key) const;
    void WrongType(const char* key, const RecordJson& value) const;
    template <class T> void ReadNumbers(const char* key, std::vector<T>& field);

    const RecordJson& m_Object;
    std::string_view m_Record;
};

// Writes the fields of one record into a JSON object, in visiting order. Floats are written as
// the shortest decimal that reads back as the same float (0.1f is "0.1", not
// "0.10000000149011612").
class RecordWriter {
public:
    explicit RecordWriter(RecordJson& object) : m_Object(object) {}

    void operator()(const char* key, const int& field);
    void operator()(const char* key, const std::int64_t& field);
    void operator()(const char* key, const float& field);
    void operator()(const char* key, const bool& field);
    void operator()(const char* key, const std::string& field);
    void operator()(const char* key, const std::vector<int>& field);
    void operator()(const char* key, const std::vector<std::int64_t>& field);
    void operator()(const char* key, const std::vector<std::string>& field);

    template <class T> void operator()(const char* key, const std::vector<T>& list) {
        auto write = [](RecordWriter& entry, const void* items, std::size_t i) {
            T::Fields((*static_cast<const std::vector<T>*>(items))[i], entry);
        };
        WriteEntries(key, &list, list.size(), write);
    }

    template <class T> void Positive(const char* key, const T& field) {
        if (field > 0) (*this)(key, field);
    }

private:
    using EntryWriteFn = void (*)(RecordWriter& entry, const void* items, std::size_t index);
    // Writes an array of `count` objects at `key`, each filled by `write`.
    void WriteEntries(const char* key, const void* items, std::size_t count, EntryWriteFn write);

    RecordJson& m_Object;
};

// Parses `text` as one JSON object and hands its reader to `read`. Malformed text, a root that
// is not an object or nesting beyond kRecordMaxDepth give false and a warning naming `record`.
using RecordReadFn = void (*)(RecordReader& reader, void* context);
bool ReadRecordObject(std::string_view text, std::string_view record, RecordReadFn read, void* context);

// Compact text (or indented by `indent` spaces) of the object `write` fills. Invalid UTF-8 in
// strings is replaced, never thrown.
using RecordWriteFn = void (*)(RecordWriter& writer, const void* context);
std::string WriteRecordObject(RecordWriteFn write, const void* context, int indent = -1);

// The JSON text of one string: quotes and escapes included, invalid UTF-8 replaced.
std::string JsonStringText(const std::string& text);

// Reads `text` as one JSON object through `read(RecordReader&)`; false (and a warning) when the
// text is not a JSON object.
template <class F> bool ReadObject(std::string_view text, std::string_view record, F read) {
    auto call = [](RecordReader& reader, void* f) { (*static_cast<F*>(f))(reader); };
    return ReadRecordObject(text, record, call, &read);
}

// The whole record from a text: none (and a warning) when the text is not a JSON object.
template <class R> std::optional<R> ReadRecord(std::string_view text, std::string_view record) {
    std::optional<R> result;
    ReadObject(text, record, [&result](RecordReader& reader) { R::Fields(result.emplace(), reader); });
    return result;
}

// The record as JSON text: compact unless `indent` is given, fields in visiting order.
template <class R> std::string WriteRecord(const R& record, int indent = -1) {
    auto write = [](RecordWriter& writer, const void* r) { R::Fields(*static_cast<const R*>(r), writer); };
    return WriteRecordObject(write, &record, indent);
}
