#pragma once
// The custom-authentication post data the client sends when it connects (written by the
// client, read by the server).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct J_LoginInfo {
    std::string ID{};             // never set by the client: written empty
    std::string Nickname{};       // the name known on this device; empty at a guest's first login
    std::int64_t VersionCode = 0; // the build's version code
    std::string ClientVersion{};  // the build's version text
    bool InGameScene = false;     // logging in again from the table to find a new opponent
    std::string ID2{};            // iOS only: the game-centre player id

    // None (and a warning) when the text is not a JSON object.
    static std::optional<J_LoginInfo> FromJSON(std::string_view text);
    // Compact JSON, fields in the order above.
    std::string ToJSON() const;
    bool operator==(const J_LoginInfo&) const = default;

    // Visits every JSON field in writing order (see RecordJson.h).
    template <class Self, class V> static void Fields(Self& r, V& v);
};
