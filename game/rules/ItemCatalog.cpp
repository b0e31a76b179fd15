#include "game/rules/ItemCatalog.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <set>

namespace rules {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = line.find(',', start);
        out.push_back(Trim(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

bool ToInt(std::string_view s, std::int64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

bool ToFloat(std::string_view s, float& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && std::isfinite(v);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Calls `row(lineNumber, fields)` for every data line after the header; stops at the first
// false. The header must equal `header`.
template <class Row>
bool ForEachRow(std::string_view fileName, std::string_view text, std::string_view header, std::string& error,
                Row row) {
    int number = 0;
    bool seenHeader = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line =
            Trim(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++number;
        if (line.empty() || line.front() == '#') continue;
        auto where = std::string(fileName) + ":" + std::to_string(number) + ": ";
        if (!seenHeader) {
            if (line != header) {
                error = where + "the header must be " + std::string(header);
                return false;
            }
            seenHeader = true;
            continue;
        }
        if (!row(where, Split(line))) return false;
    }
    if (!seenHeader) {
        error = std::string(fileName) + ": no header";
        return false;
    }
    return true;
}

} // namespace

std::string_view ItemTypeName(ItemType type) {
    switch (type) {
    case ItemType::Cue:
        return "CUE";
    case ItemType::Chalk:
        return "CHALK";
    case ItemType::Ball:
        return "BALL";
    }
    return "CUE";
}

std::optional<ItemType> ParseItemType(std::string_view name) {
    if (name == "CUE") return ItemType::Cue;
    if (name == "CHALK") return ItemType::Chalk;
    if (name == "BALL") return ItemType::Ball;
    return std::nullopt;
}

float ItemFactor(ItemType type, float value) {
    return type == ItemType::Cue ? value * 0.1f + 0.3f : value * 0.1f;
}

int ItemEffectPercent(ItemType type, float value) {
    return static_cast<int>(std::floor((ItemFactor(type, value) - 1.0f) * 100.0f + 0.5f));
}

std::optional<ItemCatalog> ItemCatalog::Parse(std::string_view fileName, std::string_view text,
                                              std::string& error) {
    ItemCatalog catalog;
    std::set<std::int64_t> ids;
    bool ok = ForEachRow(
        fileName, text, "Type,Idx,Name,Value,Star,Gold,Chalk,Default", error,
        [&](const std::string& where, const std::vector<std::string_view>& f) {
            if (f.size() != 8) {
                error = where + "8 fields expected, found " + std::to_string(f.size());
                return false;
            }
            ItemInfo item;
            auto type = ParseItemType(f[0]);
            std::int64_t star = 0, isDefault = 0;
            if (!type) {
                error = where + "unknown item type \"" + std::string(f[0]) + "\" (CUE, CHALK or BALL)";
                return false;
            }
            item.type = *type;
            item.name = std::string(f[2]);
            if (!ToInt(f[1], item.idx) || item.idx <= 0 || !ids.insert(item.idx).second) {
                error = where + "the id must be a positive whole number used once";
                return false;
            }
            if (item.name.empty() || catalog.FindName(item.name)) {
                error = where + "the name must be given and used once";
                return false;
            }
            if (!ToFloat(f[3], item.value) || item.value <= 0) {
                error = where + "the value must be a positive number";
                return false;
            }
            if (!ToInt(f[4], star) || star < 1 || star > 5) {
                error = where + "the star rating must be 1 to 5";
                return false;
            }
            if (!ToInt(f[5], item.gold) || !ToInt(f[6], item.chalk) || item.gold < 0 || item.chalk < 0) {
                error = where + "prices must be whole numbers of at least 0";
                return false;
            }
            if (!ToInt(f[7], isDefault) || (isDefault != 0 && isDefault != 1)) {
                error = where + "Default must be 0 or 1";
                return false;
            }
            item.star = static_cast<int>(star);
            item.isDefault = isDefault == 1;
            catalog.m_Items.push_back(std::move(item));
            return true;
        });
    if (!ok) return std::nullopt;
    for (ItemType t : {ItemType::Cue, ItemType::Chalk, ItemType::Ball}) {
        int defaults = 0;
        for (const auto& i : catalog.m_Items)
            defaults += i.type == t && i.isDefault;
        if (defaults != 1) {
            error = std::string(fileName) + ": exactly one default " + std::string(ItemTypeName(t)) +
                    " is needed, found " + std::to_string(defaults);
            return std::nullopt;
        }
    }
    return catalog;
}

std::vector<ItemInfo> ItemCatalog::OfType(ItemType type) const {
    std::vector<ItemInfo> out;
    for (const auto& i : m_Items)
        if (i.type == type) out.push_back(i);
    return out;
}

const ItemInfo* ItemCatalog::FindIdx(std::int64_t idx) const {
    for (const auto& i : m_Items)
        if (i.idx == idx) return &i;
    return nullptr;
}

const ItemInfo* ItemCatalog::FindName(std::string_view name) const {
    for (const auto& i : m_Items)
        if (SameIgnoringCase(i.name, name)) return &i;
    return nullptr;
}

const ItemInfo& ItemCatalog::Default(ItemType type) const {
    for (const auto& i : m_Items)
        if (i.type == type && i.isDefault) return i;
    assert(false && "a parsed catalogue has a default of every type");
    return m_Items.front();
}

std::optional<std::vector<ChargeTier>> ParseChargeTiers(std::string_view fileName, std::string_view text,
                                                        std::string& error) {
    std::vector<ChargeTier> tiers;
    bool ok = ForEachRow(fileName, text, "Tier,Chips,Chalk", error,
                         [&](const std::string& where, const std::vector<std::string_view>& f) {
                             std::int64_t tier = 0;
                             ChargeTier t;
                             if (f.size() != 3 || !ToInt(f[0], tier) || !ToInt(f[1], t.chips) ||
                                 !ToInt(f[2], t.chalk) || t.chips <= 0 || t.chalk <= 0 ||
                                 tier != static_cast<std::int64_t>(tiers.size())) {
                                 error = where + "expected tier " + std::to_string(tiers.size()) +
                                         " with positive chips and chalk";
                                 return false;
                             }
                             t.tier = static_cast<int>(tier);
                             tiers.push_back(t);
                             return true;
                         });
    if (!ok) return std::nullopt;
    if (tiers.size() != 5) {
        error = std::string(fileName) + ": five tiers expected, found " + std::to_string(tiers.size());
        return std::nullopt;
    }
    return tiers;
}

} // namespace rules
