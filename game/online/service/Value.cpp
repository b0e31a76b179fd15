#include "game/online/service/Value.h"

#include <algorithm>

namespace svc {

namespace {
template <class Items, class Key> auto LowerBound(Items& items, const Key& key) {
    return std::lower_bound(items.begin(), items.end(), key,
                            [](const auto& item, const Key& k) { return item.first < k; });
}
} // namespace

// Replaces the value of an existing key, so a key is never stored twice. With keys 2, 5 and 9,
// setting 7 finds the position of 9 and inserts before it, giving 2, 5, 7, 9. An insert can move
// the entries, so pointers from an earlier Find must not be used afterwards.
void Dict::Set(std::uint8_t key, Value value) {
    auto it = LowerBound(m_Items, key);
    if (it != m_Items.end() && it->first == key)
        it->second = std::move(value);
    else
        m_Items.insert(it, {key, std::move(value)});
}

void Dict::Reserve(std::size_t n) {
    m_Items.reserve(n);
}

bool Dict::Erase(std::uint8_t key) {
    auto it = LowerBound(m_Items, key);
    // The search gives the first key not less than the wanted one, which may be a larger key,
    // hence the equality test.
    if (it == m_Items.end() || it->first != key) return false;
    m_Items.erase(it);
    return true;
}

const Value* Dict::Find(std::uint8_t key) const {
    auto it = LowerBound(m_Items, key);
    return it != m_Items.end() && it->first == key ? &it->second : nullptr;
}

Value* Dict::Find(std::uint8_t key) {
    auto it = LowerBound(m_Items, key);
    return it != m_Items.end() && it->first == key ? &it->second : nullptr;
}

std::optional<std::int64_t> Dict::Integer(std::uint8_t key) const {
    const Value* v = Find(key);
    return v ? v->Integer() : std::nullopt;
}

std::optional<bool> Dict::Bool(std::uint8_t key) const {
    const Value* v = Find(key);
    const bool* b = v ? v->As<bool>() : nullptr;
    return b ? std::optional<bool>(*b) : std::nullopt;
}

// An int is not converted: a stored Int 1 gives an empty result here.
std::optional<float> Dict::Float(std::uint8_t key) const {
    const Value* v = Find(key);
    const float* f = v ? v->As<float>() : nullptr;
    return f ? std::optional<float>(*f) : std::nullopt;
}

const std::string* Dict::String(std::uint8_t key) const {
    const Value* v = Find(key);
    return v ? v->As<std::string>() : nullptr;
}

// Comparing entry by entry is enough because both sides are sorted. Types count too: Int 1 and
// Long 1 differ.
bool Dict::operator==(const Dict& other) const {
    return m_Items == other.m_Items;
}

void Table::Reserve(std::size_t n) {
    m_Items.reserve(n);
}

// Keys order as plain text, so "C10" comes before "C2".
void Table::Set(std::string key, Value value) {
    auto it = LowerBound(m_Items, key);
    if (it != m_Items.end() && it->first == key)
        it->second = std::move(value);
    else
        m_Items.insert(it, {std::move(key), std::move(value)});
}

const Value* Table::Find(std::string_view key) const {
    // Compares through string_view, so a lookup builds no temporary string.
    auto it = std::lower_bound(m_Items.begin(), m_Items.end(), key,
                               [](const auto& item, std::string_view k) { return item.first < k; });
    return it != m_Items.end() && it->first == key ? &it->second : nullptr;
}

const std::string* Table::String(std::string_view key) const {
    const Value* v = Find(key);
    return v ? v->As<std::string>() : nullptr;
}

bool Table::operator==(const Table& other) const {
    return m_Items == other.m_Items;
}

std::optional<std::int64_t> Value::Integer() const {
    // The type is the variant's index, so each As below matches its case and cannot return null. A
    // byte is unsigned: 200 stays 200.
    switch (GetType()) {
    case Type::Byte:
        return *As<std::uint8_t>();
    case Type::Int:
        return *As<std::int32_t>();
    case Type::Long:
        return *As<std::int64_t>();
    default:
        return std::nullopt;
    }
}

std::string_view TypeName(Value::Type type) {
    switch (type) {
    case Value::Type::Nil:
        return "nil";
    case Value::Type::Bool:
        return "bool";
    case Value::Type::Byte:
        return "byte";
    case Value::Type::Int:
        return "int";
    case Value::Type::Long:
        return "long";
    case Value::Type::Float:
        return "float";
    case Value::Type::String:
        return "string";
    case Value::Type::Vector2:
        return "vector2";
    case Value::Type::Vector3:
        return "vector3";
    case Value::Type::Array:
        return "array";
    case Value::Type::Dict:
        return "dictionary";
    case Value::Type::Table:
        return "table";
    }
    // Reached only by a number outside the enumeration.
    return "?";
}

} // namespace svc
