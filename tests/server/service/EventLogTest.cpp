// What the log writes for a secret: never the secret itself, and nothing else changed.

#include "server/service/EventLog.h"

#include "game/online/records/U_GameType.h"

#include <gtest/gtest.h>

namespace {

TEST(EventLogTest, SecretsAreRedactedAndEverythingElseKept) {
    U_GameType priv;
    priv.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
    priv.SetPrivate(1, "hunter2-pw", 10);
    U_GameType open;
    open.SetGameType(GameType::RANKING_WORLD_LARGE_CUSHION3);
    open.SetFriendly(1, 10);
    // Copied into a std::string so that the expected texts below can be joined with +.
    const std::string r(srv::EventLog::kRedacted);
    // The kept text shows the escaping: a room's key is itself JSON inside a JSON string, so its
    // quotes appear in the line with a backslash. The first row ends at the start of the
    // replacement text, proving that the field stays and only its value changes.
    struct Case {
        const char* what;
        std::string key, value;
        std::string secret; // must not appear
        std::string kept;   // must appear
    } cases[] = {
        {"a private room's C0", "C0", priv.ToJSON(), "hunter2-pw", "\\\"m_PrivatePassword\\\":\\\"" + r},
        {"a public room's C0 keeps its empty password", "C0", open.ToJSON(), "",
         R"(\"m_PrivatePassword\":\"\")"},
        {"a field named like a secret", "account_token", "abc123def", "abc123def",
         "\"account_token\":\"" + r},
        {"JSON in JSON", "record", R"({"inner":"{\"Password\":\"deep-pw\",\"Gold\":5}"})", "deep-pw", "Gold"},
        {"JSON too broken to parse that names a secret", "C0", R"({"m_PrivatePassword":"half-pw")", "half-pw",
         "\"C0\":\"" + r},
        {"plain text naming a secret is a reason, not a secret", "reason",
         "account token missing or wrong for this game id", "", "account token missing or wrong"},
    };
    for (const auto& k : cases) {
        std::string line = srv::EventLog::Format("room.create", {{k.key, std::string_view(k.value)}});
        // Searching for an empty string succeeds at position 0, so rows without a secret would
        // fail this check.
        if (!k.secret.empty()) {
            EXPECT_EQ(line.find(k.secret), std::string::npos) << k.what << ": " << line;
        }
        EXPECT_NE(line.find(k.kept), std::string::npos) << k.what << ": " << line;
    }
    // Only the password changes: the rest of the room's key is as the client sent it.
    std::string expected = priv.ToJSON();
    // 10 is the length of "hunter2-pw". If ToJSON did not contain the password, find would return
    // npos and replace would throw, so the test cannot pass by accident.
    expected.replace(expected.find("hunter2-pw"), 10, r);
    EXPECT_EQ(srv::EventLog::Redacted(priv.ToJSON()), expected);
    // An empty password is not replaced, so a public room stays recognisable in the log.
    EXPECT_EQ(srv::EventLog::Redacted(open.ToJSON()), open.ToJSON());
}

} // namespace
