#pragma once
// The older form of the user counts (see J_CCU2).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_CCU {
    std::vector<int> m_Ranking{};
    int m_Friendly = 0;
    int m_Private = 0;
    int m_SingleGame = 0;
    int m_Total = 0;

    // Element Idx of m_Ranking; 0 when Idx is negative or past the end.
    int GetRanking(int Idx) const;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_CCU> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_CCU&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
