#pragma once
// Counts of users online (CCU): one entry per discipline, in the order three-cushion,
// four-ball, eight-ball. With fewer than two entries the counts are treated as unknown.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct J_CCU2 {
    struct INFO {
        int Single = 0;
        int Friendly = 0;
        int Private = 0;
        // Element 0: the discipline's total; then one per ranking room. Ten at construction.
        std::vector<int> Ranking = std::vector<int>(10, 0);

        void ResetNetworkGameCount();

        bool operator==(const INFO&) const = default;
        template <class Self, class V> static void Fields(Self& r, V& v);
    };

    int TotalMaster = 0;
    int GameRoom = 0;
    std::vector<INFO> m_Info{};

    // The entry for a game type: 0-2 by discipline, 21 four-ball, 22 eight-ball, anything else
    // three-cushion. A new empty entry when the counts are unknown or the entry is missing.
    INFO Get(int GType) const;
    int GetRanking(int GType, int Idx) const;
    int GetTotalRanking() const;
    int GetTotalFriendlyPrivate() const;
    int GetTotalSingle() const;

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_CCU2> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_CCU2&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
