#pragma once
// The item catalogue (assets/items/items.csv) and the chalk-for-chips tiers
// (assets/items/charge.csv), parsed from their text: the client's shop, inventory and stroke
// set-up and the server's prices and ownership read the same values. The callers read the
// files (the client through its assets, the server from its assets folder); this only parses.
//
// An item's `value` is on the table set-up's scale: a cue's power factor is 0.1 × value + 0.3,
// a chalk's cut/follow factor 0.1 × value, a ball set's spin factor 0.1 × value; the default
// items give 1 (the stroke as without items).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

enum class ItemType { Cue, Chalk, Ball };

// "CUE", "CHALK", "BALL" (the wire's item types).
std::string_view ItemTypeName(ItemType type);
// The type of a wire name (exact, upper case), or none.
std::optional<ItemType> ParseItemType(std::string_view name);

struct ItemInfo {
    ItemType type = ItemType::Cue;
    std::int64_t idx = 0;   // the item id on the wire
    std::string name;       // text key, picture and texture stem, inventory key
    float value = 0;        // the effect, on the scale above
    int star = 0;           // 1..5
    std::int64_t gold = 0;  // price in chips
    std::int64_t chalk = 0; // price in chalk
    bool isDefault = false; // owned and equipped by every new account
    bool OnSale() const { return gold > 0 || chalk > 0; }
};

// The factor an item gives its part of the stroke (power, cut/follow or spin).
float ItemFactor(ItemType type, float value);
// The gain over the default shown beside an item, in whole percent: (factor − 1) × 100,
// rounded half up (a 7.5 cue gives +5).
int ItemEffectPercent(ItemType type, float value);

struct ChargeTier {
    int tier = 0;           // 0..4, the index on the wire
    std::int64_t chips = 0; // chips received
    std::int64_t chalk = 0; // bought chalk paid
};

class ItemCatalog {
public:
    // Parses items.csv. None when the text breaks a rule of the format; `error` then names
    // the line ("items.csv:7: …").
    static std::optional<ItemCatalog> Parse(std::string_view fileName, std::string_view text,
                                            std::string& error);

    const std::vector<ItemInfo>& Items() const { return m_Items; }
    // The items of one type in file order.
    std::vector<ItemInfo> OfType(ItemType type) const;
    // By id, or by name ignoring letter case; none when unknown.
    const ItemInfo* FindIdx(std::int64_t idx) const;
    const ItemInfo* FindName(std::string_view name) const;
    // The default item of a type (the parser guarantees there is one).
    const ItemInfo& Default(ItemType type) const;

private:
    std::vector<ItemInfo> m_Items;
};

// Parses charge.csv: exactly five tiers 0..4 in order with positive amounts.
std::optional<std::vector<ChargeTier>> ParseChargeTiers(std::string_view fileName, std::string_view text,
                                                        std::string& error);

} // namespace rules
