// billiards-sim as a user runs it: the program next to this test's build (build/bin).

#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The tests run the built program as a separate process and judge it by its exit status, its
// output and its error text, which pass through Exec and Errors().
std::string Sim() {
    return testsupport::ProgramPath("billiards-sim");
}

// The process id keeps test programs running side by side apart. The same name gives the same path
// within one process, so a test can call this again to find its file.
std::string Temp(const char* name) {
    return "/tmp/billiards-sim-test-" + std::to_string(getpid()) + "." + name;
}

using Output = testsupport::ProgramOutput;

// What the last Exec wrote to its standard error.
std::string g_LastErrors;

// `env` goes before the program: "NAME=value ... " or "env -u NAME ... ".
Output Exec(const std::string& args, const std::string& env = "") {
    // The pieces are joined as they are, so `env` must end in a space. A semicolon in `args` has
    // to be quoted, or the shell would end the command there.
    Output r = testsupport::RunCommand(env + Sim() + " " + args);
    g_LastErrors = r.err;
    return r;
}

// Refers to the one shared string, which the next Exec overwrites. Copy it to keep it.
const std::string& Errors() {
    return g_LastErrors;
}

TEST(SimToolTest, BadArgumentsExitWithTwoAndSayWhy) {
    // Without the program each case below would fail with a misleading message, so its absence
    // ends the test first.
    ASSERT_TRUE(std::filesystem::exists(Sim())) << Sim();
    struct Case {
        const char* args;
        const char* says;
    };
    // 4294967296 is 2^32, one more than a 32-bit seed can hold. The balls at 0 and 0.3 overlap
    // because a carom ball is 0.615 wide.
    const Case cases[] = {
        {"", "--table is required"},
        {"--table snooker", "not one of"},
        {"--table three-cushion --power nan", "not a finite number"},
        {"--table three-cushion --angle inf", "not a finite number"},
        {"--table three-cushion --power 1.5", "from 0 to 1"},
        {"--table three-cushion --spin 0.5", "2 required"},
        {"--table three-cushion --spin 2,0", "from -1 to 1"},
        {"--table three-cushion --cut-follow x", "not a number"},
        {"--table three-cushion --seed -3", "whole number"},
        {"--table three-cushion --seed 4294967296", "whole number"},
        {"--table three-cushion --balls 0:1", "two numbers"},
        {"--table three-cushion --balls \"0:0,0;7:1,1\"", "not a ball"},
        {"--table three-cushion --balls \"0:0,0;20:0.3,0\"", "overlap"},
        {"--table three-cushion --balls \"0:0,0;0:3,0\"", "twice"},
        {"--table three-cushion --balls \"0:99,0\"", "not on the table"},
        {"--table eight-ball --balls \"3:0,0\"", "cue ball"},
        {"--table eight-ball --balls \"16:0,0;1:11.1,5.42\"", "ball 1 at 11.1,5.42 is over a pocket"},
        {"--table eight-ball --balls \"16:11.1,-5.42;1:0,0\"", "ball 16 at 11.1,-5.42 is over a pocket"},
        {"--table three-cushion --frobnicate", "not expected"},
        {"--table", "missing"},
    };
    for (const Case& c : cases) {
        const Output r = Exec(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(Errors().find(c.says), std::string::npos) << c.args << " said: " << Errors();
        EXPECT_NE(Errors().find("(see billiards-sim --help)"), std::string::npos) << c.args;
        // Standard output is kept for results, so a program reading it gets no partial data from a
        // refused call.
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

// A run keeps the game's settings in $BILLIARDS_CONFIG_DIR when it is set, else in a folder of
// its own that is gone when the run ends: never in the player's own settings file.
TEST(SimToolTest, PracticeLeavesThePlayersSettingsAlone) {
    const std::filesystem::path root = Temp("settings");
    // Clears what an earlier process with the same id may have left, which would spoil the checks
    // for empty folders.
    std::filesystem::remove_all(root);
    for (const char* d : {"home", "xdg", "tmp", "given"})
        std::filesystem::create_directories(root / d);
    // A BILLIARDS_CONFIG_DIR inherited from the caller would decide where the settings go, so it
    // is removed. env removes before it assigns, which lets the second run name the same variable
    // further on. The three other variables lead to empty folders where a stray file would be
    // seen.
    const std::string env = "env -u BILLIARDS_CONFIG_DIR HOME=" + (root / "home").string() +
                            " XDG_CONFIG_HOME=" + (root / "xdg").string() +
                            " TMPDIR=" + (root / "tmp").string() + " ";
    const std::string practice = "--practice --table four-ball --shots 2";
    ASSERT_EQ(Exec(practice, env).status, 0) << Errors();
    // An empty tmp also shows that the run removed its own folder when it ended.
    for (const char* d : {"home", "xdg", "tmp"})
        EXPECT_TRUE(std::filesystem::is_empty(root / d)) << d << " is not empty";
    // The same run writes its settings where it is told to.
    ASSERT_EQ(Exec(practice, env + "BILLIARDS_CONFIG_DIR=" + (root / "given").string() + " ").status, 0)
        << Errors();
    EXPECT_TRUE(std::filesystem::exists(root / "given" / "settings.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(root / "xdg"));
    std::filesystem::remove_all(root);
}

// The game's warnings and errors reach standard error once each, with their count, in both
// modes; a repeated line never floods it.
TEST(SimToolTest, EachWarningOnceWithItsCount) {
    const char* given = std::getenv("BILLIARDS_ASSETS");
    const std::filesystem::path assets = Temp("assets");
    std::filesystem::remove_all(assets);
    std::filesystem::copy(given ? given : "assets", assets, std::filesystem::copy_options::recursive);
    std::ofstream(assets / "tables" / "eight-ball.json") << "{\"mapBox\": 5";
    const std::string env = "BILLIARDS_ASSETS=" + assets.string() + " ";
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {"--table eight-ball",
         "billiards-sim: warning: tables/eight-ball.json: not a JSON object (2 times)\n"},
        {"--practice --table eight-ball --shots 2",
         "billiards-sim: warning: tables/eight-ball.json: not a JSON object\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Exec(c.args, env).status, 1) << c.args;
        const std::string err = Errors();
        const size_t at = err.find(c.line);
        EXPECT_NE(at, std::string::npos) << c.args << " said: " << err;
        EXPECT_EQ(err.find("not a JSON object", at + std::strlen(c.line)), std::string::npos)
            << c.args << " said: " << err;
    }
    std::filesystem::remove_all(assets);

    // A long eight-ball practice prints nothing twice.
    ASSERT_EQ(Exec("--practice --table eight-ball --shots 200").status, 0) << Errors();
    std::istringstream lines(Errors());
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
}

// Help that was asked for is a success: it goes to standard output with status 0, not to the error
// stream.
TEST(SimToolTest, HelpSaysHow) {
    const Output r = Exec("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word :
         {"--table", "--balls", "--angle", "--spin", "--power", "--cut-follow", "--seed", "--png", "final"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(SimToolTest, PrintsOneJsonObjectPerEventAndTheFinalTable) {
    // The cue ball lies at x = -5 and is sent along +x straight at the red on the origin, with
    // yellow 3 to the side. The first contact is therefore known.
    const Output r = Exec(
        "--table three-cushion --balls \"0:-5,0;10:0,3;20:0,0\" --angle 90 --power 0.4 --png " + Temp("png"));
    ASSERT_EQ(r.status, 0) << Errors();
    std::istringstream lines(r.out);
    std::string line;
    std::vector<nlohmann::json> objs;
    while (std::getline(lines, line)) {
        // With exceptions turned off, a bad line gives a discarded value, and the assertion can
        // then show that line.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        objs.push_back(j);
    }
    // At least one event and the final table.
    ASSERT_GE(objs.size(), 2u);
    const nlohmann::json& first = objs.front();
    EXPECT_EQ(first["event"], "ball-ball");
    EXPECT_EQ(first["balls"], nlohmann::json::array({0, 20}));
    // The normal points from the object ball back to the cue ball, so its x is -1.
    EXPECT_NEAR(first["normal"][0].get<double>(), -1, 1e-4);
    EXPECT_TRUE(first["speeds"]["before"].is_array());
    // Reading a missing key here adds a null, so a last line without "final" is caught by the
    // is_object check.
    const nlohmann::json& fin = objs.back()["final"];
    ASSERT_TRUE(fin.is_object());
    EXPECT_EQ(fin["balls"].size(), 3u);
    EXPECT_TRUE(fin["stopped"].get<bool>());
    EXPECT_GT(fin["steps"].get<int>(), 100);
    EXPECT_GT(fin["time"].get<double>(), 1);
    for (const auto& b : fin["balls"])
        EXPECT_TRUE(b["onTable"].get<bool>());
    // The same stroke twice gives the same lines.
    EXPECT_EQ(Exec("--table three-cushion --balls \"0:-5,0;10:0,3;20:0,0\" --angle 90 --power 0.4").out,
              r.out);
    // A PNG file begins with one non-text byte followed by the letters PNG, hence the offset of 1.
    // The buffer starts zeroed, so a missing file fails the comparison.
    std::ifstream png(Temp("png"), std::ios::binary);
    char sig[8] = {};
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::filesystem::remove(Temp("png"));
}

TEST(SimToolTest, RackedEightBallBreakReportsPocketedBalls) {
    const Output r = Exec("--table eight-ball --power 1 --seed 3");
    ASSERT_EQ(r.status, 0);
    int events = 0;
    size_t at = 0;
    while ((at = r.out.find("\"event\":\"pocketed\"", at)) != std::string::npos)
        ++events, ++at;
    const std::string last = r.out.substr(r.out.rfind("{\"final\""));
    int off = 0;
    at = 0;
    while ((at = last.find("\"onTable\":false", at)) != std::string::npos)
        ++off, ++at;
    EXPECT_GT(events, 0);
    EXPECT_EQ(events, off);
}

} // namespace
