// billiards-sim --practice: one JSON line per shot and a summary line for each table, the same
// lines for the same seed, and a clear message with status 2 for bad arguments.
#include "game/scenes/PracticeSim.h"
#include "../../game/PracticeTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Each line must be a complete JSON value. The parser throws on anything else, a blank line
// included, and the throw fails the test.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

// Both strings are overwritten on every call, so a test may reuse them across runs without
// clearing them.
int RunSim(std::vector<std::string> args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    int status = RunPracticeSim(args, o, e);
    out = o.str();
    err = e.str();
    return status;
}

// Lines of the same form whether the strokes are set on the controls or given by synthetic
// touches.
TEST(PracticeSim, PlaysEachTable) {
    for (const char* input : {"direct", "touch"})
        for (const char* table : {"three-cushion", "four-ball", "eight-ball"}) {
            SCOPED_TRACE(input);
            std::string out, err;
            ASSERT_EQ(
                RunSim({"--practice", "--table", table, "--shots", "6", "--seed", "8", "--input", input}, out,
                       err),
                0)
                << table << err;
            std::vector<nlohmann::json> lines = Lines(out);
            ASSERT_EQ(lines.size(), 7u) << table;
            for (int n = 0; n < 6; ++n) {
                const nlohmann::json& l = lines[static_cast<size_t>(n)];
                EXPECT_EQ(l["shot"], n + 1);
                for (const char* key : {"stroke", "result", "cue_ball", "contacts", "pocketed", "stats"})
                    EXPECT_TRUE(l.contains(key)) << table << " shot " << n + 1 << " lacks " << key;
                EXPECT_TRUE(l["stroke"].contains("angle") && l["stroke"].contains("power") &&
                            l["stroke"]["spin"].size() == 2);
                EXPECT_TRUE(l["contacts"].is_array());
                EXPECT_FALSE(l.contains("closed")) << "every turn closed";
            }
            const nlohmann::json& summary = lines.back()["summary"];
            EXPECT_EQ(summary["shots"], 6);
            EXPECT_EQ(summary["unclosed"], 0);
            int counted = 0;
            for (const auto& [name, n] : summary["results"].items())
                counted += n.get<int>();
            EXPECT_EQ(counted, 6) << table;
        }
}

TEST(PracticeSim, SameSeedSameGame) {
    std::string a, b, err;
    ASSERT_EQ(RunSim({"--practice", "--table", "eight-ball", "--shots", "4", "--seed", "5"}, a, err), 0);
    ASSERT_EQ(RunSim({"--practice", "--table", "eight-ball", "--shots", "4", "--seed", "5"}, b, err), 0);
    // This compares the raw text, so key order and number formatting must repeat as well as the
    // values.
    EXPECT_EQ(a, b);
}

TEST(PracticeSim, BadArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--practice"}, "--table is required"},
        {{"--practice", "--table", "snooker"}, "not one of"},
        {{"--practice", "--table", "four-ball", "--shots", "0"}, "--shots"},
        {{"--practice", "--table", "four-ball", "--shots", "12x"}, "--shots"},
        {{"--practice", "--table", "four-ball", "--seed", "-3"}, "--seed"},
        {{"--practice", "--table"}, "missing"},
        {{"--practice", "--table", "four-ball", "--png", "x.png"}, "not expected"},
        {{"--practice", "--table", "four-ball", "--input", "mouse"}, "not one of"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunSim(c.args, out, err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_TRUE(out.empty());
    }
    std::string out, err;
    EXPECT_EQ(RunSim({"--practice", "--help"}, out, err), 0);
    EXPECT_NE(out.find("--shots"), std::string::npos);
}

} // namespace
