#pragma once
// The remote settings document, fetched from the game's web server and refreshed while the
// game runs. The fields are the document as sent; the rules that turn them into values (defaults,
// clamps) are U_Settings' getters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_Settings {
    int BundleVersionCode = 0;     // newest bundle version, Android and others
    int BundleVersionCode_iOS = 0; // newest bundle version, iOS
    int Banner_Type_NoneNormalSmart = 0;
    int Banner_Free = 0;
    int Banner_Friendly = 0;
    int Banner_Ranking = 0;
    int RoomWaitMin = 0; // whole seconds
    int RoomWaitMax = 0;
    int RoomWaitMin2 = 0;
    int RoomWaitMax2 = 0;
    int RoomWaitMinPrivate = 0;
    int RoomWaitMaxPrivate = 0;
    bool Migration2 = false; // offer the account migration
    int AnalyticsSecond = 0;
    float fixedDeltaTime0 = 0; // physics step for index 0, seconds
    float fixedDeltaTime1 = 0; // physics step for any other index

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_Settings> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_Settings&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
