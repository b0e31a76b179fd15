#pragma once
// The values that travel between the client, the service and the other player: the
// byte-keyed dictionaries of requests and events, with 32-bit ints, floats, bytes, strings,
// 2- and 3-float vectors and arrays. Each value keeps its exact type, so a byte sent by one
// device is a byte on the other (see Codec.h for the wire form).

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace svc {

class Value;

// A dictionary keyed by byte; entries are kept sorted by key, so equal dictionaries have
// equal encodings.
class Dict {
public:
    Dict() = default;
    // A template only so that the pair type is formed once Value is complete.
    template <class V = Value> Dict(std::initializer_list<std::pair<std::uint8_t, V>> items) {
        Reserve(items.size());
        for (const auto& [k, v] : items)
            Set(k, v);
    }

    void Set(std::uint8_t key, Value value);
    // Room for `n` entries in all, so that setting them allocates once.
    void Reserve(std::size_t n);
    bool Erase(std::uint8_t key);
    const Value* Find(std::uint8_t key) const;
    Value* Find(std::uint8_t key);
    bool Has(std::uint8_t key) const { return Find(key) != nullptr; }
    std::size_t Size() const;
    bool Empty() const;

    // Typed reads; empty when the key is missing or holds another kind of value.
    // Integer accepts a byte, an int or a long.
    std::optional<std::int64_t> Integer(std::uint8_t key) const;
    std::optional<bool> Bool(std::uint8_t key) const;
    std::optional<float> Float(std::uint8_t key) const;
    const std::string* String(std::uint8_t key) const;

    using Items = std::vector<std::pair<std::uint8_t, Value>>;
    Items::const_iterator begin() const;
    Items::const_iterator end() const;
    bool operator==(const Dict& other) const;

private:
    Items m_Items;
};

// A table keyed by text (room properties such as "C0"); sorted by key like Dict.
class Table {
public:
    Table() = default;
    template <class V = Value> Table(std::initializer_list<std::pair<std::string, V>> items) {
        Reserve(items.size());
        for (const auto& [k, v] : items)
            Set(k, v);
    }

    void Set(std::string key, Value value);
    void Reserve(std::size_t n);
    const Value* Find(std::string_view key) const;
    const std::string* String(std::string_view key) const;
    std::size_t Size() const;
    bool Empty() const;
    using Items = std::vector<std::pair<std::string, Value>>;
    Items::const_iterator begin() const;
    Items::const_iterator end() const;
    bool operator==(const Table& other) const;

private:
    Items m_Items;
};

using Array = std::vector<Value>;

class Value {
public:
    enum class Type : std::uint8_t {
        Nil,
        Bool,
        Byte,
        Int,
        Long,
        Float,
        String,
        Vector2,
        Vector3,
        Array,
        Dict,
        Table
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : m_V(v) {}
    Value(std::uint8_t v) : m_V(v) {}
    Value(std::int32_t v) : m_V(v) {}
    Value(std::int64_t v) : m_V(v) {}
    Value(float v) : m_V(v) {}
    Value(std::string v) : m_V(std::move(v)) {}
    Value(std::string_view v) : m_V(std::string(v)) {}
    Value(const char* v) : m_V(std::string(v)) {}
    Value(eng::Vector2 v) : m_V(v) {}
    Value(eng::Vector3 v) : m_V(v) {}
    Value(svc::Array v) : m_V(std::move(v)) {}
    Value(svc::Dict v) : m_V(std::move(v)) {}
    Value(svc::Table v) : m_V(std::move(v)) {}
    // Doubles and other integer widths are ambiguous on purpose: say which type you mean.
    Value(double) = delete;
    Value(unsigned) = delete;

    Type GetType() const { return static_cast<Type>(m_V.index()); }
    bool IsNil() const { return GetType() == Type::Nil; }

    template <class T> const T* As() const { return std::get_if<T>(&m_V); }
    template <class T> T* As() { return std::get_if<T>(&m_V); }

    // A byte, int or long as a wide integer; empty for anything else.
    std::optional<std::int64_t> Integer() const;

    bool operator==(const Value& other) const { return m_V == other.m_V; }

private:
    std::variant<std::monostate, bool, std::uint8_t, std::int32_t, std::int64_t, float, std::string,
                 eng::Vector2, eng::Vector3, svc::Array, svc::Dict, svc::Table>
        m_V;
};

std::string_view TypeName(Value::Type type);

// Defined here, where Value is complete (some compilers need the element type for these).
inline std::size_t Dict::Size() const {
    return m_Items.size();
}
inline bool Dict::Empty() const {
    return m_Items.empty();
}
inline Dict::Items::const_iterator Dict::begin() const {
    return m_Items.begin();
}
inline Dict::Items::const_iterator Dict::end() const {
    return m_Items.end();
}
inline std::size_t Table::Size() const {
    return m_Items.size();
}
inline bool Table::Empty() const {
    return m_Items.empty();
}
inline Table::Items::const_iterator Table::begin() const {
    return m_Items.begin();
}
inline Table::Items::const_iterator Table::end() const {
    return m_Items.end();
}

} // namespace svc
