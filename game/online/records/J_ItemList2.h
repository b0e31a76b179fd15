#pragma once
// The full item catalogue. When written, the optional numbers appear only when above zero.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_ItemList2 {
    struct INFO {
        std::int64_t Idx = 0;
        int Type = 0;
        int CanBuy = 0;
        int Name = 0;
        int PriceChalk = 0;
        int PriceGold = 0;
        int Power = 0;
        float Time = 0;
        int Aim = 0;
        int BonusXP = 0;
        int BonusGold = 0;
        int RepairCost = 0;

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // The entry with that item id, or none.
    const INFO* Get(std::int64_t Idx) const;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_ItemList2> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_ItemList2&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
