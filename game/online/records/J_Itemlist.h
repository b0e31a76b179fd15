#pragma once
// The items of one kind on sale in the shop (ITEM_LIST).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_Itemlist {
    struct INFO {
        std::int64_t Idx = 0; // item id
        std::string Name{};   // item name, also its picture and text key
        int Chalk = 0;        // price in chalk
        int Gold = 0;         // price in chips

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Itemlist> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Itemlist&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
