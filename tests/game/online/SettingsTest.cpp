// The build settings, the remote settings' getters and their load loop, and the remote switch.

#include <gtest/gtest.h>

#include <cmath>

#include "FakeWebTransport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Headless.h"
#include "game/online/UNode.h"
#include "game/online/US_Settings.h"
#include "game/online/U_Settings.h"

namespace {

// Drives two polling components, U_Settings and UNode, through simulated frames against a scripted
// web transport. A test sets or erases an entry in web.answers, advances time until web.asked has
// grown, runs one more frame so the answer is handled, and then checks the component. Getter rules
// are tested without polling, by placing a document straight into m_Info. The script also records
// the time of each request, which is how the retry and refresh intervals are measured.
constexpr const char* kAddress = "http://10.0.0.5:9000/settings";
// The timing checks below allow two of these frames as slack.
constexpr float kFrame = 0.02f;

// The world is declared before headless because headless is constructed from it. The script
// outlives single requests, so a test can change the answers while a component is polling.
struct SettingsFixture : ::testing::Test {
    eng::World world;
    eng::Headless headless{world};
    FakeWebTransport::Script web;

    U_Settings* MakeSettings() {
        // The callback fills in the host and transport before the component becomes active.
        // Activation sends the first request, so setting them afterwards would be too late for it.
        return world.CreateObject("settings")->AddComponentWith<U_Settings>([this](U_Settings& s) {
            // This is host and port alone; the component adds the scheme and the path that make up
            // kAddress.
            s.m_Host = "10.0.0.5:9000";
            s.m_Web = std::make_unique<eng::WebClient>(std::make_unique<FakeWebTransport>(web));
        });
    }
    UNode* MakeNode() {
        return world.CreateObject("node")->AddComponentWith<UNode>([this](UNode& n) {
            // UNode takes the complete address, unlike U_Settings.
            n.url = "http://10.0.0.5:9000/switch";
            n.m_Web = std::make_unique<eng::WebClient>(std::make_unique<FakeWebTransport>(web));
        });
    }
    // Game time as the frames advance it.
    void Run(float seconds) { headless.Advance(seconds, kFrame); }
    bool RunUntilAsked(size_t requests) {
        // The count is cumulative since the fixture was created, so callers pass the number of the
        // request they wait for, not how many more they want. The result is false if the limit
        // runs out first.
        return headless.RunUntil([&] { return web.asked.size() >= requests; }, 120, kFrame);
    }
};

J_Settings Document(const std::function<void(J_Settings&)>& change) {
    J_Settings doc;
    // Both steps start above the 0.002 floor, so tests about other fields work with a plain
    // document. The change runs last and may override them.
    doc.fixedDeltaTime0 = 0.003f;
    doc.fixedDeltaTime1 = 0.004f;
    change(doc);
    return doc;
}

} // namespace

TEST(US_Settings, ReadsAddressesAndNumbersAndDerivesTheVersionTexts) {
    auto s = US_Settings::FromJSON(
        R"({"m_RealServerURL":"live.example:7350","m_TestServerURL":"127.0.0.1:7350",)"
        R"("m_MajorVersion":2,"m_MatchVersion":7,"m_BundleVersion":13,"m_VersionCode":104,)"
        R"("m_Version":"ignored"})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ServerHost(false), "live.example:7350");
    EXPECT_EQ(s->ServerHost(true), "127.0.0.1:7350");
    // The text is built from the four numbers, and the "m_Version" in the document has no effect.
    // The iOS form has three parts: bundle version 13 and code 104 are written together as 13104.
    EXPECT_EQ(s->m_Version, "2.7.13.104");
    EXPECT_EQ(s->m_Version_iOS, "2.7.13104");
    // The arguments are major, match, bundle and code, and both texts are rebuilt at once, here
    // with 1 and 5 joined as 15.
    s->SetVersions(3, 0, 1, 5);
    EXPECT_EQ(s->m_Version, "3.0.1.5");
    EXPECT_EQ(s->m_Version_iOS, "3.0.15");

    eng::LogCapture log;
    EXPECT_FALSE(US_Settings::FromJSON("not json"));
    EXPECT_TRUE(log.Contains("MySettings"));
    // An empty object is a record of zeros.
    auto empty = US_Settings::FromJSON(R"({})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->m_Version, "0.0.0.0");

    // The resource shipped with the build.
    const US_Settings& build = US_Settings::S();
    // Repeated calls hand out the same object, so a reference to it can be kept.
    EXPECT_EQ(&build, &US_Settings::S());
    EXPECT_FALSE(build.m_RealServerURL.empty());
    EXPECT_GT(build.m_VersionCode, 0);
    // The expected text is composed from the loaded numbers, so raising the build's version needs
    // no change here.
    EXPECT_EQ(build.m_Version,
              std::to_string(build.m_MajorVersion) + "." + std::to_string(build.m_MatchVersion) + "." +
                  std::to_string(build.m_BundleVersion) + "." + std::to_string(build.m_VersionCode));
}

TEST_F(SettingsFixture, WithoutADocumentEveryGetterGivesItsDefault) {
    U_Settings* s = MakeSettings();
    ASSERT_FALSE(s->m_Info);
    EXPECT_EQ(s->GetBanner_Type(), 1);
    EXPECT_EQ(s->GetBanner_Free(), 1);
    EXPECT_EQ(s->GetBanner_Friendly(), 0);
    EXPECT_EQ(s->GetBanner_Ranking(), 0);
    EXPECT_EQ(s->GetRoomWaitMin(), 2.0f);
    EXPECT_EQ(s->GetRoomWaitMax(), 4.0f);
    EXPECT_EQ(s->GetRoomWaitMin2(), 10.0f);
    EXPECT_EQ(s->GetRoomWaitMax2(), 15.0f);
    EXPECT_EQ(s->GetRoomWaitMinPrivate(), 1.0f);
    EXPECT_EQ(s->GetRoomWaitMaxPrivate(), 3.0f);
    EXPECT_FALSE(s->GetMigration());
    EXPECT_EQ(s->GetAnayliticsSecond(), 60);
    // With no document there is nothing to compare with, so even version 0 does not count as old.
    EXPECT_FALSE(s->IsOldVersion(0, false));
    EXPECT_EQ(s->GetFixedDeltaTime(0), 0.0028f);
    EXPECT_EQ(s->GetFixedDeltaTime(1), 0.0038f);
    // Index 0 has its own step; 7 shares the one used for index 1.
    EXPECT_EQ(s->GetFixedDeltaTime(7), 0.0038f);
}

TEST_F(SettingsFixture, DocumentValuesAreClampedByTheirRules) {
    U_Settings* s = MakeSettings();
    // Results are held as float so that counts, flags and waiting times fit in one table.
    struct Case {
        const char* name;
        std::function<void(J_Settings&)> change;
        std::function<float(U_Settings&)> get;
        float expected;
    };
    // Waits and AnalyticsSecond fall back to their default at zero or below, so RoomWaitMin2 of -5
    // gives 10 while 7 is kept. The friendly and ranking banners turn a negative into 0, where 0
    // is a valid value, and a free banner of 0 becomes 1.
    const Case cases[] = {
        {"RoomWaitMin2 0", [](J_Settings& d) { d.RoomWaitMin2 = 0; },
         [](U_Settings& u) { return u.GetRoomWaitMin2(); }, 10},
        {"RoomWaitMin2 -5", [](J_Settings& d) { d.RoomWaitMin2 = -5; },
         [](U_Settings& u) { return u.GetRoomWaitMin2(); }, 10},
        {"RoomWaitMin2 7", [](J_Settings& d) { d.RoomWaitMin2 = 7; },
         [](U_Settings& u) { return u.GetRoomWaitMin2(); }, 7},
        {"RoomWaitMin 0", [](J_Settings& d) { d.RoomWaitMin = 0; },
         [](U_Settings& u) { return u.GetRoomWaitMin(); }, 2},
        {"RoomWaitMax 9", [](J_Settings& d) { d.RoomWaitMax = 9; },
         [](U_Settings& u) { return u.GetRoomWaitMax(); }, 9},
        {"RoomWaitMax2 -1", [](J_Settings& d) { d.RoomWaitMax2 = -1; },
         [](U_Settings& u) { return u.GetRoomWaitMax2(); }, 15},
        {"RoomWaitMinPrivate 0", [](J_Settings& d) { d.RoomWaitMinPrivate = 0; },
         [](U_Settings& u) { return u.GetRoomWaitMinPrivate(); }, 1},
        {"RoomWaitMaxPrivate 6", [](J_Settings& d) { d.RoomWaitMaxPrivate = 6; },
         [](U_Settings& u) { return u.GetRoomWaitMaxPrivate(); }, 6},
        {"Banner_Friendly -1", [](J_Settings& d) { d.Banner_Friendly = -1; },
         [](U_Settings& u) { return float(u.GetBanner_Friendly()); }, 0},
        {"Banner_Friendly 2", [](J_Settings& d) { d.Banner_Friendly = 2; },
         [](U_Settings& u) { return float(u.GetBanner_Friendly()); }, 2},
        {"Banner_Ranking -3", [](J_Settings& d) { d.Banner_Ranking = -3; },
         [](U_Settings& u) { return float(u.GetBanner_Ranking()); }, 0},
        {"Banner_Free 0", [](J_Settings& d) { d.Banner_Free = 0; },
         [](U_Settings& u) { return float(u.GetBanner_Free()); }, 1},
        {"Banner_Free 3", [](J_Settings& d) { d.Banner_Free = 3; },
         [](U_Settings& u) { return float(u.GetBanner_Free()); }, 3},
        {"Banner_Type 1", [](J_Settings& d) { d.Banner_Type_NoneNormalSmart = 1; },
         [](U_Settings& u) { return float(u.GetBanner_Type()); }, 1},
        {"Banner_Type 2", [](J_Settings& d) { d.Banner_Type_NoneNormalSmart = 2; },
         [](U_Settings& u) { return float(u.GetBanner_Type()); }, 2},
        {"AnalyticsSecond 0", [](J_Settings& d) { d.AnalyticsSecond = 0; },
         [](U_Settings& u) { return float(u.GetAnayliticsSecond()); }, 60},
        {"AnalyticsSecond 15", [](J_Settings& d) { d.AnalyticsSecond = 15; },
         [](U_Settings& u) { return float(u.GetAnayliticsSecond()); }, 15},
        {"Migration2", [](J_Settings& d) { d.Migration2 = true; },
         [](U_Settings& u) { return float(u.GetMigration()); }, 1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh document, so one change cannot carry over into the next.
        s->m_Info = Document(c.change);
        EXPECT_EQ(c.get(*s), c.expected) << c.name;
    }
}

TEST_F(SettingsFixture, PhysicsStepIsRaisedToTheFloorInTheHeldDocument) {
    U_Settings* s = MakeSettings();
    s->m_Info = Document([](J_Settings& d) {
        d.fixedDeltaTime0 = 0.001f;
        d.fixedDeltaTime1 = 0.0045f;
    });
    // The getter also writes: 0.001 is below the floor, so 0.002 is returned and stored back into
    // the document.
    EXPECT_EQ(s->GetFixedDeltaTime(0), 0.002f);
    EXPECT_EQ(s->m_Info->fixedDeltaTime0, 0.002f); // stays raised
    EXPECT_EQ(s->GetFixedDeltaTime(1), 0.0045f);
    // Index 3 reads fixedDeltaTime1, like index 1.
    EXPECT_EQ(s->GetFixedDeltaTime(3), 0.0045f);
    // A value exactly on the floor is kept.
    s->m_Info->fixedDeltaTime1 = 0.002f;
    EXPECT_EQ(s->GetFixedDeltaTime(1), 0.002f);

    // The debug switch keeps the engine's own step.
    eng::Time::SetFixedDeltaTime(0.0125f);
    s->m_Debug_Stop_GetFixedDeltaTime = true;
    EXPECT_EQ(s->GetFixedDeltaTime(0), 0.0125f);
}

TEST_F(SettingsFixture, OldVersionComparesTheBundleVersionOfThePlatform) {
    U_Settings* s = MakeSettings();
    s->m_Info = Document([](J_Settings& d) {
        d.BundleVersionCode = 12;
        d.BundleVersionCode_iOS = 20;
    });
    EXPECT_FALSE(s->IsOldVersion(12, false)); // equal is not old
    EXPECT_TRUE(s->IsOldVersion(11, false));
    EXPECT_FALSE(s->IsOldVersion(13, false));
    // The second argument selects the iOS number: 12 is current against 12 but old against 20.
    EXPECT_TRUE(s->IsOldVersion(12, true));
    EXPECT_FALSE(s->IsOldVersion(20, true));
    // This build's own number.
    EXPECT_EQ(s->IsOldVersion(), US_Settings::S().m_BundleVersion < 12);
}

TEST_F(SettingsFixture, LoadRetriesEverySecondUntilItHasADocumentThenRefreshesEvery30Seconds) {
    eng::LogCapture log;
    U_Settings* s = MakeSettings();
    EXPECT_EQ(U_Settings::S(), s);
    // The first request goes out when the object first becomes active.
    ASSERT_EQ(web.asked.size(), 1u);
    EXPECT_EQ(web.asked[0], kAddress);
    EXPECT_EQ(web.timeouts[0], 3.0);

    // Unreachable: a new try a second after each failure. Each phase below runs until the next
    // request goes out, then one frame for its answer.
    const auto phase = [&](size_t requests) {
        ASSERT_TRUE(RunUntilAsked(requests));
        Run(kFrame);
    };
    // Requests 2 to 5 all fail, as the script has no answer for the address.
    phase(5);
    EXPECT_FALSE(s->m_Info);

    // The answer is in place before request 6 goes out, making that the first try to succeed.
    web.answers[kAddress] =
        FakeWebTransport::Ok(R"({"RoomWaitMin2":12,"Migration2":true,"fixedDeltaTime0":0.003})");
    phase(6);
    ASSERT_TRUE(s->m_Info);
    EXPECT_EQ(s->GetRoomWaitMin2(), 12.0f);
    EXPECT_TRUE(s->GetMigration());

    // A failed refresh keeps the document.
    web.answers.erase(kAddress);
    phase(7);
    EXPECT_TRUE(s->m_Info);

    // A document that does not parse drops it, and the client goes back to trying every second.
    web.answers[kAddress] = FakeWebTransport::Ok("<html>oops</html>");
    phase(8);
    EXPECT_FALSE(s->m_Info);
    // With the document gone, the getter returns its default of 10 in place of the 12 it had read.
    EXPECT_EQ(s->GetRoomWaitMin2(), 10.0f);
    EXPECT_EQ(log.Count("J_Settings: malformed JSON", eng::LogLevel::Warning), 1);
    // Requests 9 and 10 still get the unusable page and come at the short interval.
    phase(10);

    // An empty answer counts as no document too.
    web.answers[kAddress] = FakeWebTransport::Ok(R"({"Banner_Free":4})");
    phase(11);
    ASSERT_TRUE(s->m_Info);
    web.answers[kAddress] = FakeWebTransport::Ok("");
    phase(12);
    // An empty body drops the held document, whereas an unreachable server would have left it in
    // place.
    EXPECT_FALSE(s->m_Info);
    phase(13);

    // The gap before each request: 1 s after a try without a document, 30 s after one with it
    // (plus the frame the answer took).
    const double expected[] = {1, 1, 1, 1, 1, 30, 30, 1, 1, 1, 30, 1};
    ASSERT_EQ(web.times.size(), 13u);
    for (size_t i = 1; i < web.times.size(); ++i) {
        const double gap = web.times[i] - web.times[i - 1];
        // The small margin absorbs rounding in the summed frame times. The upper bound adds two
        // frames, since answers and waits are handled on frame boundaries.
        EXPECT_GE(gap, expected[i - 1] - 1e-3) << "request " << i;
        EXPECT_LE(gap, expected[i - 1] + 2 * kFrame + 1e-3) << "request " << i;
    }
}

TEST_F(SettingsFixture, LoadFollowsGameTime) {
    MakeSettings();
    eng::Time::SetTimeScale(0);
    Run(5);
    EXPECT_EQ(web.asked.size(), 1u); // paused game: no retries
    eng::Time::SetTimeScale(1);
    // This is long enough for the one-second wait to end, and too short for a second retry.
    Run(1.1f);
    EXPECT_EQ(web.asked.size(), 2u);
}

TEST_F(SettingsFixture, AGoneSettingsObjectStopsPolling) {
    U_Settings* s = MakeSettings();
    ASSERT_TRUE(RunUntilAsked(3));
    // The object is destroyed while its loop is waiting, so the check covers a loop that still has
    // a pending wake-up.
    Run(0.5f); // half-way through a wait
    const size_t asked = web.asked.size();
    world.Destroy(s->gameObject());
    // A loop that kept running would have sent several more requests in this time.
    Run(5);
    EXPECT_EQ(web.asked.size(), asked);
    // The instance pointer is cleared on destruction, so callers of S() must handle null.
    EXPECT_EQ(U_Settings::S(), nullptr);
}

TEST_F(SettingsFixture, SwitchSuppressesAndRestoresAdvertsAndCanCloseTheGame) {
    const std::string address = "http://10.0.0.5:9000/switch";
    web.answers[address] = FakeWebTransport::Ok("0");
    UNode* node = MakeNode();
    EXPECT_EQ(UNode::S(), node);
    // The flag stays off until the first answer has been handled, one frame after the request.
    EXPECT_FALSE(node->skip);
    Run(kFrame);
    EXPECT_TRUE(node->skip);
    EXPECT_EQ(node->result, "0");

    struct Step {
        const char* answer; // nullptr: the request fails
        bool skip;
    };
    // Creating the node has already sent one request, so the first step waits for the second.
    size_t requests = 1;
    // Zero sets the flag and another whole number, such as 1 or 7, clears it. No answer or
    // unreadable text leaves it as it was, so "off" stays false after "1", while "2.5" stays true
    // after " 0\n".
    for (Step step : {Step{"1", false},
                      {"off", false},
                      {"0", true},
                      {nullptr, true},
                      {" 0\n", true},
                      {"2.5", true},
                      {"7", false}}) {
        SCOPED_TRACE(step.answer ? step.answer : "(no answer)");
        if (step.answer)
            web.answers[address] = FakeWebTransport::Ok(step.answer);
        else
            web.answers.erase(address);
        ASSERT_TRUE(RunUntilAsked(++requests));
        Run(kFrame);
        EXPECT_EQ(node->skip, step.skip);
        if (step.answer) {
            // The result keeps the answer as received, with its blanks and line break, even when
            // it is no number.
            EXPECT_EQ(node->result, step.answer);
        }
        const double gap = web.times[requests - 1] - web.times[requests - 2];
        EXPECT_GE(gap, 60 - 1e-3); // once a minute
        EXPECT_LE(gap, 60 + 2 * kFrame + 1e-3);
    }
    // None of the answers so far may close the game; that takes the -100 below.
    EXPECT_FALSE(world.quitRequested());

    web.answers[address] = FakeWebTransport::Ok("-100");
    ASSERT_TRUE(RunUntilAsked(++requests));
    Run(kFrame);
    EXPECT_TRUE(world.quitRequested());
}

TEST(UNode, ReadsTheSwitchAsAWholeNumber) {
    EXPECT_EQ(UNode::ReadSwitch("0"), 0);
    EXPECT_EQ(UNode::ReadSwitch("-100"), -100);
    EXPECT_EQ(UNode::ReadSwitch(" 12 \r\n"), 12);
    EXPECT_EQ(UNode::ReadSwitch("+3"), 3);
    // Fractions, hex, inner blanks, a lone sign and numbers too large for an int are refused. The
    // refusal is an empty optional, because 0 is itself a meaningful switch value.
    for (const char* text : {"", "off", "1.0", "0x10", "99999999999", "1 2", "-"})
        EXPECT_FALSE(UNode::ReadSwitch(text)) << text;
}
