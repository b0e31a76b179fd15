#pragma once
// The items the player owns (INVENTORY).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_Inventory {
    struct INFO {
        std::string Name{}; // item name
        std::string Type{}; // item kind, e.g. "CUE"
        std::string HowToGet{};
        bool Use = false; // equipped

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    std::vector<INFO> m_Info{};

    // The equipped item of that kind; an empty entry when none is equipped (never none).
    INFO GetUsed(std::string_view Type) const;
    bool HasItem(std::string_view Name) const;
    // The first item of that name; an empty entry when there is none.
    INFO Get(std::string_view Name) const;
    // A deep copy (records are values, so this is a plain copy).
    J_Inventory Clone() const { return *this; }

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Inventory> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Inventory&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
